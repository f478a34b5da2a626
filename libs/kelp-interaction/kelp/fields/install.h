#pragma once
// Connects a window runtime's key dispatch and pop-up menus to its text
// fields: keys that reach a focused field are edited there, and the picks of
// a field's context menu act on the field.

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::fields {

void install(window_state::WindowState& rt);

}  // namespace kelp::fields
