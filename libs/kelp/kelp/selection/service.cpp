/*
 * Adapts the runtime's selection interface to the selection functions, which work on the window's
 * own selection. The service object holds no state, so nothing is carried between calls except
 * through the runtime passed in.
 */
#include "kelp/selection/service.h"

#include "kelp/input/view.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/services_minimal.h"
#include "kelp/selection/notices.h"
#include "kelp/selection/requests.h"
#include "kelp/selection/upkeep.h"

namespace kelp::selection {
namespace {

class Service final : public runtime::MinimalSelection {
 public:
  std::vector<runtime::InputEvent> selectable_update(runtime::Runtime& rt) override {
    return update(input::hit_view(rt), rt.selection, rt.commit_generation);
  }
  void selection_collect_sync(runtime::Runtime& rt, const runtime::SelectionRequest& request, bool silent) override {
    apply_request(rt, request, silent);
  }
};

}  // namespace

// Call it once the new nodes are in place, as the hit view is taken from rt at the call.
void check_commit(runtime::Runtime& rt) { after_commit(input::hit_view(rt), rt.selection); }

std::unique_ptr<runtime::SelectionService> selection_service() { return std::make_unique<Service>(); }

}  // namespace kelp::selection
