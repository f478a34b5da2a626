#include "kelp/selection/service.h"

#include "kelp/input/view.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/services_minimal.h"
#include "kelp/selection/notices.h"
#include "kelp/selection/rows/frame.h"
#include "kelp/selection/settle.h"

namespace kelp::selection {
namespace {

class Service final : public runtime::MinimalSelection, public rows::RowsHolder {
 public:
  std::vector<runtime::InputEvent> selectable_update(runtime::Runtime& rt) override {
    rows::upkeep(rt);
    check_commit(rt);
    return update(input::hit_view(rt), rt.selection, rt.commit_generation);
  }
  void virtual_window_refresh(runtime::Runtime& rt) override { rows::refresh_windows(rt); }
  rows::RowsState& rows_state() override { return rows_; }

 private:
  rows::RowsState rows_;  // visible rows and kept rows of the window's virtual stacks
};

}  // namespace

void check_commit(runtime::Runtime& rt) {
  Selection& sel = rt.selection;
  if (sel.checked_generation == rt.commit_generation) return;
  sel.checked_generation = rt.commit_generation;
  // Ends held by rows that are not built keep the selection.
  rows::upkeep(rt);
  if (rows::ends_in_rows(rt)) return;
  check_after_commit(input::hit_view(rt), sel.state);
}

std::unique_ptr<runtime::SelectionService> selection_service() { return std::make_unique<Service>(); }

}  // namespace kelp::selection
