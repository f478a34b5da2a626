#pragma once
// The `on_key` handlers a key press bubbles through: the focused element's
// own, then its ancestors', nearest first. A hidden, inert (outside the open
// modal) or leaving node ends the walk; when the start node is one, the chain
// is empty. The handlers are shared references, alive until the chain goes.

#include <cstdint>
#include <vector>

#include "kelp/el/control.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::keys {

std::vector<el::KeyHandler> key_handler_chain(const window_state::WindowState& rt, std::uint32_t node);

}  // namespace kelp::keys
