#pragma once
// Text-field pointer events: a press places the caret or selects the word or
// line under it (by its click count), a Shift-press extends the selection
// from its anchor, and a drag extends the selection by the unit the press
// chose. The field's application edit state changes through its binding.

#include "kelp/runtime/events/input_event.h"
#include "kelp/runtime/tx.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::focus {

// Routes one field pointer event (its local point in the field's text
// space). False when nothing changed or the field is gone, lost its binding
// or, for a drag, the focus; those also reset the window's press tracker.
bool pointer_to_field(window_state::WindowState& rt, const runtime::InputEvent& e, runtime::Tx& tx);

}  // namespace kelp::focus
