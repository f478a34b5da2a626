#pragma once
// Native wheel scrolling on both axes: the first wheel movement of a gesture
// decides its axis (horizontal when the horizontal delta is strictly the
// larger and a horizontal scroll container lies under the pointer), and the
// gesture keeps that axis and that container. Horizontal wheel scrolling is
// immediate: no momentum or animation follows it.

#include <cstdint>

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::pointer {

// One wheel event of gesture `session` at window point (x, y), deltas in points.
void on_wheel_x(window_state::WindowState& rt, std::uint64_t session, float x, float y, float dx, float dy);

}  // namespace kelp::pointer
