#pragma once
// The playground staging operations on a window's runtime: its focused key,
// its nodes and its commit flag, with the record of its live playground.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kelp/commit/playground/staging.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::window {

commit::playground::FocusScope playground_scope(window_state::WindowState& rt);

void playground_stage(window_state::WindowState& rt);
void publish_focus(window_state::WindowState& rt, runtime::playground::FocusArea area);
// `dispatch` is the ordinary key dispatch of the key.
bool playground_key_dispatch(window_state::WindowState& rt, const std::function<bool()>& dispatch);
// Moves the focus to none, then publishes area 0.
void playground_blur(window_state::WindowState& rt);
// The side column's focus targets among the runtime's nodes; `focusable`
// is the focus model's test.
std::vector<std::string> playground_side_targets(window_state::WindowState& rt, const std::function<bool(std::uint32_t)>& focusable);

}  // namespace kelp::window
