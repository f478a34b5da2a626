#pragma once
// The clipboard request of a handler transaction: one slot, the last write
// wins, and the write it replaces has its texts zero-filled before they are
// released (a copy may come from a secure context or hold private text).

#include <string>

#include "kelp/runtime/tx.h"

namespace kelp::frame_effects {

// Stores a whole clipboard write (plain text and HTML).
void set_clipboard(runtime::Tx& tx, runtime::ClipboardContent content);
// Stores a plain-text clipboard write.
void set_clipboard_text(runtime::Tx& tx, std::string text);

}  // namespace kelp::frame_effects
