#pragma once
// What a window forgets when the playground puts another story on its stage:
// the presses, drags, hover, file-drag hover, link, gesture and text-input
// records the previous story's elements could have left behind.

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::window {

// A drag in progress ends through the input queue (its element hears the
// cancelled end); the rest is cleared. The pointer's position stays.
void forget_story_interaction(window_state::WindowState& rt);

}  // namespace kelp::window
