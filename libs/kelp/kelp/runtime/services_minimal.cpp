/*
 * Supplies the smallest services with which a runtime can run frames: requests are consumed and
 * flags cleared, but no element tree is built.
 */
#include "kelp/runtime/services_minimal.h"

#include <utility>

#include "kelp/commit/flat_node.h"
#include "kelp/runtime/frame/clocks.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/timing/frame_timing.h"

namespace kelp::runtime {

// Clears the commit, relayout and settle flags as a served commit would, so they do not ask for
// the same work again. Dirty keys are dropped unused.
void MinimalCommit::commit(Runtime& rt, Tx& tx) {
  tx.dirty_keys.clear();
  ++rt.commit_count;
  ++rt.commit_generation;
  rt.needs_commit = false;
  rt.needs_relayout = false;
  rt.settle_pending = false;
  rt.rebind_nodes();
}

void MinimalCommit::layout_label(Runtime&, commit::FlatNode& node) { node.text_layout = {}; }

bool MinimalPaint::paint(Runtime& rt, bool, double) {
  rt.paint_lead = 0.0;
  paint_scrolling(rt);
  return false;
}

// Requests are discarded unanswered, so none carries over to a later frame.
void MinimalScroll::frame_requests(Runtime& rt, Tx& tx, bool) {
  tx.reveals.clear();
  tx.scroll_to_ends.clear();
  tx.page_requests.clear();
  tx.scroll_to_keys.clear();
  rt.reveal_caret = false;
}

// Each call makes new instances, so windows share no service and a test can replace one field.
// Timing is the RuntimeTiming here, not MinimalTiming.
Services minimal_services() {
  return Services{
      .commit = std::make_unique<MinimalCommit>(),
      .paint = std::make_unique<MinimalPaint>(),
      .input = std::make_unique<services::MinimalInput>(),
      .scroll = std::make_unique<MinimalScroll>(),
      .selection = std::make_unique<services::MinimalSelection>(),
      .reads = std::make_unique<MinimalReads>(),
      .timing = std::make_unique<RuntimeTiming>(),
  };
}

}  // namespace kelp::runtime
