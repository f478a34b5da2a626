#pragma once
// The hit-testing view of a window runtime: its flat nodes, what its last
// paint left, its modal mask, and the motion scene's knowledge of which
// nodes are placed and which are leaving.

#include "kelp/input/hit.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::input {

// Valid while the runtime's nodes and input state are not replaced.
HitView hit_view(const window_state::WindowState& rt);

}  // namespace kelp::input
