#include "kelp/runtime/interaction/runtime_step.h"

#include "kelp/commit/flat_node.h"
#include "kelp/commit/flat_tree.h"
#include "kelp/runtime/runtime.h"

namespace kelp::runtime {

bool labelled_interaction_step(Runtime& rt, InputEvent& event, Tx& tx, const interaction::BeginInteraction& begin) {
  auto dispatch = [&] { return rt.services.input->interaction_step(rt, event, tx); };
  const bool telemetry = rt.services.timing->telemetry_on();
  if (!telemetry) return dispatch();
  const interaction::LabelScope scope{
      .nodes = rt.nodes,
      .focused_key = rt.focused_key,
      .modal_root = rt.key_state.focus.active_modal,
      .window_width = rt.viewport[0],
      .window_height = rt.viewport[1],
      .find = [&rt](std::string_view path) { return commit::index_of_path(rt.nodes, path); },
  };
  const std::optional<std::string_view> target =
      event.key.empty() ? std::nullopt : std::optional<std::string_view>(event.key);
  return interaction::interaction_step(event.kind, target, scope, rt.names, true, dispatch,
                                       begin);
}

}  // namespace kelp::runtime
