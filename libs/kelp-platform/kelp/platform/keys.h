#pragma once
// Keyboard input as both backends deliver it: xkb keysyms and the text they
// type, with the key's meaning sorted into named keys and characters.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace kelp::platform {

enum class Modifier : std::uint8_t { Shift = 1, Control = 2, Alt = 4, Super = 8 };

struct Modifiers {
  std::uint8_t bits = 0;
  bool has(Modifier m) const { return (bits & static_cast<std::uint8_t>(m)) != 0; }
  bool shift() const { return has(Modifier::Shift); }
  bool control() const { return has(Modifier::Control); }
  bool alt() const { return has(Modifier::Alt); }
  bool super() const { return has(Modifier::Super); }
  bool operator==(const Modifiers&) const = default;
};

// The keys with a name rather than a character. F1 to F24 are consecutive.
enum class NamedKey : std::uint8_t {
  Enter, Tab, Space, Backspace, Delete, Insert, Escape,
  Home, End, PageUp, PageDown, ArrowLeft, ArrowRight, ArrowUp, ArrowDown,
  PrintScreen, ScrollLock, Pause, ContextMenu,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  F13, F14, F15, F16, F17, F18, F19, F20, F21, F22, F23, F24,
  Shift, Control, Alt, Super, CapsLock, NumLock, AltGraph,
  // Media, browser, application and other keys the UI has no use for.
  Other,
};

// The characters a key stands for with the current modifiers (Shift and the
// layout's levels applied, Control not turned into a control character).
struct CharacterKey {
  std::string text;
  bool operator==(const CharacterKey&) const = default;
};
struct DeadKey {
  bool operator==(const DeadKey&) const = default;
};
struct UnidentifiedKey {
  bool operator==(const UnidentifiedKey&) const = default;
};
using LogicalKey = std::variant<NamedKey, CharacterKey, DeadKey, UnidentifiedKey>;

enum class KeyState : std::uint8_t { Pressed, Released };
enum class KeyLocation : std::uint8_t { Standard, Left, Right, Numpad };

struct KeyEvent {
  std::uint32_t keycode = 0;  // the xkb keycode of the physical key
  std::uint32_t keysym = 0;   // the xkb keysym with the current modifiers and layout
  LogicalKey logical = UnidentifiedKey{};
  // The text the press types, empty when it types none (releases, named keys,
  // control characters).
  std::string text;
  // The characters of the key in the current layout without any modifier;
  // empty when it has none.
  std::string unmodified_text;
  KeyState state = KeyState::Pressed;
  bool repeat = false;
  KeyLocation location = KeyLocation::Standard;
  bool operator==(const KeyEvent&) const = default;
};

// The meaning of an xkb keysym: a named key, the characters it stands for, a
// dead key, or unidentified.
LogicalKey logical_key(std::uint32_t keysym);

// Where an xkb keysym sits on the keyboard (left or right modifier, keypad).
KeyLocation key_location(std::uint32_t keysym);

// The UTF-8 text of a keysym, empty when it has none or only a control character.
std::string keysym_text(std::uint32_t keysym);

}  // namespace kelp::platform
