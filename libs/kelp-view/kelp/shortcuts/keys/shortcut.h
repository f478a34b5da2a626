#pragma once
// kelp's own shortcut: a physical key and its modifiers, two bytes, the test
// of a key event against it, and the label users see for it. Distinct from
// the application's stored push-to-talk combination.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelp/el/key.h"

namespace kelp::shortcuts::keys {

namespace Modifiers {
inline constexpr std::uint8_t Ctrl = 1, Alt = 2, Shift = 4, Super = 8;
}  // namespace Modifiers

// Codes of the physical keys that carry a character.
namespace code {
inline constexpr std::uint8_t Backquote = 0, Backslash = 1, BracketLeft = 2, BracketRight = 3, Comma = 4,
                              Digit0 = 5, Equal = 15, KeyA = 19, Minus = 45, Period = 46, Quote = 47,
                              Semicolon = 48, Slash = 49;
}  // namespace code

// The character a physical key types; none for keys without one and for a
// code outside the key table.
std::optional<char32_t> key_character(std::uint8_t key);

// The label of a key given as a character: "Space" for a blank, A to Z for
// a to z, any other character as itself.
std::string key_label(char32_t character);
// The punctuation character of a punctuation key's name ("minus" gives "-");
// any other name is returned unchanged.
std::string punctuation_character(std::string_view name);
// The X keysym name of a key ("Next" for pagedown, "F5" for f5, "k" for k).
std::string_view x_keysym_name(std::uint8_t key);

struct ModifierFlags {
  bool shift = false, ctrl = false, alt = false, primary = false, super_ = false;
};
// "Ctrl" (for ctrl or primary), "Alt", "Shift", "Super", in that order, each once.
std::vector<std::string> modifier_labels(const ModifierFlags& flags);

struct Shortcut {
  std::uint8_t key = code::KeyA;
  std::uint8_t modifiers = 0;

  // Shift, Alt and Super equal the event's; Ctrl equals both its Ctrl and its
  // command flag; the key is the event's character (a command chord's letter
  // or a one-character text, letters without case).
  bool matches(const el::KeyEvent& event) const;
  // The modifier labels, then the key's label ("Page Down", "Esc", "A");
  // callers join them with "+".
  std::vector<std::string> label() const;
  // The text form: "ctrl+", "alt+", "shift+", "super+" for the modifiers
  // present, then the key's name (ctrl+shift+pagedown).
  std::string fmt() const;
  // The desktop portal's trigger: "CTRL+", "ALT+", "SHIFT+", "LOGO+", then
  // the key's X keysym name (CTRL+SHIFT+Next).
  std::string preferred_trigger() const;
  bool operator==(const Shortcut&) const = default;
};

}  // namespace kelp::shortcuts::keys
