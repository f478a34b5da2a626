#include "kelp/selection/service.h"

#include "kelp/input/view.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/services_minimal.h"
#include "kelp/selection/notices.h"
#include "kelp/selection/settle.h"

namespace kelp::selection {
namespace {

class Service final : public runtime::MinimalSelection {
 public:
  std::vector<runtime::InputEvent> selectable_update(runtime::Runtime& rt) override {
    check_commit(rt);
    return update(input::hit_view(rt), rt.selection, rt.commit_generation);
  }
};

}  // namespace

void check_commit(runtime::Runtime& rt) {
  Selection& sel = rt.selection;
  if (sel.checked_generation == rt.commit_generation) return;
  sel.checked_generation = rt.commit_generation;
  check_after_commit(input::hit_view(rt), sel.state);
}

std::unique_ptr<runtime::SelectionService> selection_service() { return std::make_unique<Service>(); }

}  // namespace kelp::selection
