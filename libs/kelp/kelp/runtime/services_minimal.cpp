#include "kelp/runtime/services_minimal.h"

#include "kelp/commit/flat_node.h"
#include "kelp/runtime/timing/frame_timing.h"

namespace kelp::runtime {

void MinimalCommit::layout_label(Runtime&, commit::FlatNode& node) { node.text_layout = {}; }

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
