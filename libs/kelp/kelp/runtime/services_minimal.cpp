#include "kelp/runtime/services_minimal.h"

#include <utility>

#include "kelp/commit/flat_node.h"
#include "kelp/fields/caret.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/timing/frame_timing.h"

namespace kelp::runtime {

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
  return false;
}

void MinimalInput::deliver_delayed_hover(window_state::WindowState& rt, const DelayedHover& hover) {
  InputEvent e(EventKind::hover_change, hover.key);
  e.flag = hover.entered ? 1 : 0;
  rt.events.push(std::move(e));
}

void MinimalInput::effects_apply(window_state::WindowState& rt, Tx& tx) {
  for (InputEvent& e : tx.events) rt.events.push(std::move(e));
  tx.events.clear();
  if (!tx.requeue.empty()) {
    std::vector<QueuedEvent> front;
    front.reserve(tx.requeue.size());
    for (InputEvent& e : tx.requeue) front.push_back({.event = std::move(e), .stamp = input_stamp_slot()});
    tx.requeue.clear();
    rt.events.requeue_front(std::move(front));
  }
  rt.needs_commit |= std::exchange(tx.commit, false);
  rt.window_operations.merge(std::exchange(tx.window_operations, {}));
  if (!tx.urls.empty()) rt.open_urls(std::exchange(tx.urls, {}));
}

void MinimalInput::open_url(window_state::WindowState& rt, const std::string& url) { rt.opened_urls.push_back(url); }

void MinimalScroll::frame_requests(Runtime& rt, Tx& tx, bool) {
  tx.reveals.clear();
  tx.scroll_to_ends.clear();
  tx.page_requests.clear();
  tx.scroll_to_keys.clear();
  rt.reveal_caret = false;
}

bool MinimalSelection::sync_caret(window_state::WindowState& rt) { return caret::sync_caret(rt); }

void MinimalSelection::snapshot_texts(Runtime& rt, Tx& tx) { rt.snapshot_texts(tx); }

Services minimal_services() {
  return Services{
      .commit = std::make_unique<MinimalCommit>(),
      .paint = std::make_unique<MinimalPaint>(),
      .input = std::make_unique<MinimalInput>(),
      .scroll = std::make_unique<MinimalScroll>(),
      .selection = std::make_unique<MinimalSelection>(),
      .reads = std::make_unique<MinimalReads>(),
      .timing = std::make_unique<RuntimeTiming>(),
  };
}

}  // namespace kelp::runtime
