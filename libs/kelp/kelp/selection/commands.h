#pragma once
// The selection's keys: mod+a selects all, mod+c copies the selection onto
// the clipboard through the transaction.

#include "kelp/el/key.h"
#include "kelp/runtime/tx.h"

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::selection {

// True when the key was a selection command that acted. A focused text field
// keeps these keys for its own selection.
bool key_command(runtime::Runtime& rt, const el::KeyEvent& e, bool repeat, bool field_focused, runtime::Tx& tx);

}  // namespace kelp::selection
