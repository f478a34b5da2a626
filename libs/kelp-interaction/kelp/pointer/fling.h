#pragma once
// A fling the windowing layer reports at a point: mostly sideways over a
// horizontal scroll container, it gives that container horizontal momentum,
// which the scroll step plays out frame by frame; anything else is a
// vertical fling at the point.

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::pointer {

// Window point (x, y); velocities in points per second.
void fling_x(window_state::WindowState& rt, float x, float y, float vx, float vy);

}  // namespace kelp::pointer
