#pragma once
// Which nodes may take the keyboard focus now: those inside the active modal
// region, visible with every ancestor and not leaving. Hit views ask it as
// well as the focus moves.

#include <cstdint>

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::input {

// Node `node` lies inside the active modal region (every node does without a modal).
bool inside_modal(const window_state::WindowState& rt, std::uint32_t node);

// Every ancestor visible, not hidden, inside the modal, not leaving, and a
// box of its own with positive opacity, width and height.
bool is_focusable(const window_state::WindowState& rt, std::uint32_t node);

}  // namespace kelp::input
