#pragma once
// Input-method events applied to a field's edit state: a pre-edit is shown in
// place of the selection without touching the text; committed text replaces
// the selection as one undo step of its own. A secure field takes neither:
// its pre-edit is dropped and committed text is not inserted.

#include "kelp/fields/edit_ops.h"
#include "kelp/input/queue.h"

namespace kelp::edit::input {

// Applies one event; the outcome is always the empty one.
KeyOutcome on_ime(el::EditState& s, const kelp::input::ImeEvent& event);

}  // namespace kelp::edit::input
