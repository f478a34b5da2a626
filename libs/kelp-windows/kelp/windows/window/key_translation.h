#pragma once
// Platform keys as kelp keys: named keys by name, function keys by number,
// typed characters as text, and with Control held the command chord of the
// key's first character.

#include <optional>

#include "kelp/el/key.h"
#include "kelp/input/keyboard/key_input.h"
#include "kelp/platform/keys.h"

namespace kelp::windows {

// The five modifier flags the runtime reads; command follows Control, the
// primary modifier on this platform.
el::KeyEvent with_modifiers(el::Key key, platform::Modifiers modifiers);

// None for keys kelp has no use for (modifiers, locks, media keys, dead keys).
std::optional<el::Key> translate_key(const platform::KeyEvent& event, platform::Modifiers modifiers);

// The key word the runtime's keyboard entry takes: the five modifier flags,
// press or release, the repeat, and the physical key when it has a code.
input::KeyWord key_word(const platform::KeyEvent& event, platform::Modifiers modifiers);

}  // namespace kelp::windows
