#pragma once
// Horizontal scroll containers under the pointer: the containers that scroll
// sideways (alone or both ways), live, not hidden and inside the modal.

#include <cstdint>
#include <optional>

#include "kelp/commit/flat_list.h"
#include "kelp/input/hit.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::input::scroll_x {

// Node `i` scrolls sideways and may take input.
bool is_horizontal_container(const HitView& v, std::uint32_t i);

// The topmost horizontal container that contains the window point `p`.
std::optional<std::uint32_t> container_at(const window_state::WindowState& rt, Point p);

// The node with id `id` while it is still a horizontal container that may take input.
std::optional<std::uint32_t> live_container(const window_state::WindowState& rt, commit::NodeId id);

}  // namespace kelp::input::scroll_x
