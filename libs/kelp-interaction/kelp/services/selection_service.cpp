#include "kelp/services/selection_service.h"

#include "kelp/commit/flat_node.h"
#include "kelp/input/view.h"
#include "kelp/runtime/index/kept_nodes.h"
#include "kelp/selection/copy_text.h"
#include "kelp/selection/notices.h"
#include "kelp/selection/requests.h"
#include "kelp/selection/rows/frame.h"
#include "kelp/selection/upkeep.h"
#include "kelp/services/minimal_window.h"
#include "kelp/window_state/window_state.h"

namespace kelp::services {
namespace {

class Service final : public MinimalSelection, public selection::rows::RowsHolder {
 public:
  std::vector<runtime::InputEvent> selectable_update(window_state::WindowState& rt) override {
    // A selection that reaches rows that are not built is collected from their
    // kept texts before its watchers hear of it.
    const window_state::Selection& sel = rt.selection;
    if (!sel.last_seen || !(*sel.last_seen == selection::current_key(sel.state, rt.commit_generation))) {
      selection::rows::upkeep(rt);
    }
    return selection::update(input::hit_view(rt), rt.selection, rt.commit_generation, listening(rt));
  }
  void selection_collect_sync(window_state::WindowState& rt, const runtime::SelectionRequest& request, bool silent) override {
    selection::apply_request(rt, request, silent, listening(rt));
  }
  bool virtual_window_refresh(window_state::WindowState& rt) override { return selection::rows::refresh_windows(rt); }
  selection::rows::RowsState& rows_state() override { return rows_; }

 private:
  // The listeners are kept while the list stands and follow the runs a commit carried
  // over, so that a commit does not have every node looked at again; the tree
  // generation counts the changes made to the list in place.
  selection::Listening listening(const window_state::WindowState& rt) {
    return [this, &rt] {
      return listening_.of(rt.nodes, rt.commit_generation, &rt.node_succession, rt.key_state.tree_generation);
    };
  }

  selection::rows::RowsState rows_;  // visible rows and kept rows of the window's virtual stacks
  runtime::KeptNodes listening_{selection::listens};
};

}  // namespace

void check_commit(window_state::WindowState& rt) {
  selection::rows::upkeep(rt);
  // Text that changed in the rows between the ends ends the selection.
  if (selection::rows::rows_changed(rt)) {
    rt.selection.state.clear();
    selection::rows::upkeep(rt);
    return;
  }
  // Ends held by rows that are not built keep the selection while what lies
  // between them stays.
  if (selection::rows::ends_in_rows(rt)) {
    if (selection::rows::content_changed(rt)) {
      rt.selection.state.clear();
      selection::rows::upkeep(rt);
    }
    return;
  }
  selection::after_commit(input::hit_view(rt), rt.selection);
}

std::unique_ptr<runtime::SelectionService> selection_service() { return std::make_unique<Service>(); }

}  // namespace kelp::services
