#pragma once
// The window host reports when its window gains or loses keyboard focus. A
// change queues a window-focus event for the root element; a loss ends the
// pointer press in progress, forgets the keys held down and ends the wheel
// gesture, so nothing stays pressed while the window cannot see the releases.

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::keys {

void set_window_focus(window_state::WindowState& rt, bool focused);

}  // namespace kelp::keys
