#include "kelp/runtime/interaction/runtime_step.h"

#include "kelp/commit/flat_node.h"
#include "kelp/input/dispatch/payloads.h"
#include "kelp/keys/gesture_entry.h"
#include "kelp/runtime/runtime.h"

namespace kelp::runtime {

namespace {

// The element an event names: a wheel or a gesture carries no key of its own but
// the chain of elements that may take it, the innermost first.
std::optional<std::string_view> event_target(const InputEvent& event) {
  const std::vector<std::string>* chain = nullptr;
  if (event.kind == EventKind::wheel) {
    if (const auto* w = dynamic_cast<const gesture::WheelPayload*>(event.payload.get())) chain = &w->chain;
  } else if (event.kind == EventKind::gesture) {
    if (const auto* g = dynamic_cast<const input::GestureChainPayload*>(event.payload.get())) chain = &g->chain;
  }
  if (chain) return chain->empty() ? std::nullopt : std::optional<std::string_view>(chain->front());
  return event.key.empty() ? std::nullopt : std::optional<std::string_view>(event.key);
}

}  // namespace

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
      // The event's element by its exact key path, through the ids the commits gave
      // the paths and the last paint's index of the nodes.
      .find = [&rt](std::string_view path) -> std::optional<std::uint32_t> {
        if (!rt.services.commit) return std::nullopt;
        return rt.services.commit->node_for_key_path(rt.nodes, rt.input.painted.index, path);
      },
  };
  const std::optional<std::string_view> target = event_target(event);
  return interaction::interaction_step(event.kind, target, scope, rt.names, true, dispatch,
                                       begin);
}

}  // namespace kelp::runtime
