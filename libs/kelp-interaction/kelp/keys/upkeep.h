#pragma once
// What the keyboard code needs refreshed after a tree apply and before a
// paint: the tree generation, the modal mask, the key-up listener flag and
// the exit-mask cache.

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::keys {

// After a commit's apply put the new node list in place.
void after_apply(window_state::WindowState& rt);
// At the start of the paint pass, before the display list is built.
void before_paint(window_state::WindowState& rt);

}  // namespace kelp::keys
