#pragma once
// The window host reports when its window gains or loses keyboard focus. A
// change queues a window-focus event for the root element; a loss ends the
// pointer press in progress, forgets the keys held down and ends the wheel
// gesture, so nothing stays pressed while the window cannot see the releases.

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::keys {

void set_window_focus(runtime::Runtime& rt, bool focused);

}  // namespace kelp::keys
