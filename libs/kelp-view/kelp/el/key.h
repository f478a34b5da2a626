#pragma once
// The logical keys that window hosts produce and keyboard dispatch, text
// fields and the tooling consume, with their printed form (the form
// interaction-log lines use: Enter, Command('c'), Text("a")).

#include <cstdint>
#include <string>
#include <variant>

namespace kelp::el {

// The keys without a payload, in their declared order.
enum class NamedKey : std::uint8_t {
  Enter, Backspace, Delete, Left, Right, Up, Down, Home, End, PageUp, PageDown,
  Insert, PrintScreen, ScrollLock, Pause, Escape, Tab, ContextMenu,
};

enum class ModifierKey : std::uint8_t {
  ShiftLeft, ShiftRight, ControlLeft, ControlRight, AltLeft, AltRight, SuperLeft, SuperRight, Fn,
};

// The letter of a shortcut chord with the command modifier: 'c' is mod+c.
struct CommandKey {
  char32_t ch = 0;
  bool operator==(const CommandKey&) const = default;
};

struct FunctionKey {
  std::uint8_t number = 0;
  bool operator==(const FunctionKey&) const = default;
};

// A modifier key went down (pressed) or up.
struct ModifierChange {
  ModifierKey modifier = ModifierKey::ShiftLeft;
  bool pressed = false;
  bool operator==(const ModifierChange&) const = default;
};

// Text typed by the key, one or more characters.
struct TextKey {
  std::string text;
  bool operator==(const TextKey&) const = default;
};

using Key = std::variant<NamedKey, CommandKey, FunctionKey, ModifierChange, TextKey>;

struct KeyEvent {
  Key key;
  bool shift = false;
  bool cmd = false;  // the platform's command modifier
  bool alt = false;
  bool ctrl = false;
  bool logo = false;
};

// The printed form: a name (Enter), Command('c'), Function(5),
// Modifier { modifier: ShiftLeft, pressed: true } or Text("a"), with quotes,
// backslashes and control characters escaped.
std::string debug_form(const Key& key);

inline bool is_text_key(const Key& key) { return std::holds_alternative<TextKey>(key); }

}  // namespace kelp::el
