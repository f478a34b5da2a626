/*
 * Adapts the playground staging functions, which work on a narrow `FocusScope`, to a whole window
 * state. Each operation that needs a scope builds a new one for the call, so it meets the
 * playground that is live at that moment.
 */
#include "kelp/window/runtime_staging.h"

#include "kelp/keys/focus.h"
#include "kelp/window_state/window_state.h"

namespace kelp::window {

// With no live playground the scope still carries the window's focus and nodes, but its
// `playground` is null.
commit::playground::FocusScope playground_scope(window_state::WindowState& rt) {
  return commit::playground::FocusScope{.playground = rt.playground_live ? &rt.playground_live->record : nullptr,
                                .focused_key = rt.focused_key,
                                .pointer_focus = rt.pointer_focus,
                                .nodes = rt.nodes,
                                .needs_commit = rt.needs_commit};
}

void playground_stage(window_state::WindowState& rt) { commit::playground::playground_stage(playground_scope(rt)); }

void publish_focus(window_state::WindowState& rt, commit::playground::FocusArea area) { commit::playground::publish_focus(playground_scope(rt), area); }

bool playground_key_dispatch(window_state::WindowState& rt, const std::function<bool()>& dispatch) {
  return commit::playground::playground_key_dispatch(playground_scope(rt), dispatch);
}

void playground_blur(window_state::WindowState& rt) {
  // The focus change goes in as a callback because `set_focus` needs the whole window state, which
  // the scope does not hold.
  commit::playground::playground_blur(playground_scope(rt), [&] { kelp::focus::set_focus(rt, std::nullopt, true); });
}

std::vector<std::string> playground_side_targets(window_state::WindowState& rt, const std::function<bool(std::uint32_t)>& focusable) {
  // Needs the nodes alone, so it takes no scope and does not depend on a live playground.
  return commit::playground::playground_side_targets(rt.nodes, focusable);
}

}  // namespace kelp::window
