#pragma once
// Key events and modifiers read from an xkbcommon state: what both backends
// report once their own protocol has brought the state up to date.

#include <xkbcommon/xkbcommon.h>

#include "kelp/platform/keys.h"

namespace kelp::platform {

// The key's symbol, its typed text (none for control characters and for
// releases), the text of its first level, and its meaning.
KeyEvent xkb_key_event(xkb_state* state, xkb_keymap* keymap, xkb_keycode_t keycode, KeyState key_state, bool repeat);

// Shift, Control, Alt and Super as the state has them in effect.
Modifiers xkb_modifiers(xkb_state* state);

}  // namespace kelp::platform
