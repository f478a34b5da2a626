#pragma once
// The selection's keys: mod+a selects all, mod+c copies the selection onto
// the clipboard through the transaction.

#include "kelp/el/key.h"
#include "kelp/runtime/tx.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::selection {

// True when the key was a selection command that acted. A focused text field
// keeps these keys for its own selection.
bool key_command(window_state::WindowState& rt, const el::KeyEvent& e, bool repeat, bool field_focused, runtime::Tx& tx);

}  // namespace kelp::selection
