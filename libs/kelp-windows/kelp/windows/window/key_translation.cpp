#include "kelp/windows/window/key_translation.h"

#include <type_traits>
#include <variant>

#include "base/utf8.h"
#include "kelp/shortcuts/keys/shortcut.h"
#include "kelp/windows/overlay/physical_key.h"

namespace kelp::windows {

namespace {

using platform::NamedKey;

std::optional<el::Key> named(NamedKey key) {
  switch (key) {
    case NamedKey::Enter: return el::NamedKey::Enter;
    case NamedKey::Tab: return el::NamedKey::Tab;
    case NamedKey::Backspace: return el::NamedKey::Backspace;
    case NamedKey::Delete: return el::NamedKey::Delete;
    case NamedKey::Insert: return el::NamedKey::Insert;
    case NamedKey::Escape: return el::NamedKey::Escape;
    case NamedKey::Home: return el::NamedKey::Home;
    case NamedKey::End: return el::NamedKey::End;
    case NamedKey::PageUp: return el::NamedKey::PageUp;
    case NamedKey::PageDown: return el::NamedKey::PageDown;
    case NamedKey::ArrowLeft: return el::NamedKey::Left;
    case NamedKey::ArrowRight: return el::NamedKey::Right;
    case NamedKey::ArrowUp: return el::NamedKey::Up;
    case NamedKey::ArrowDown: return el::NamedKey::Down;
    case NamedKey::PrintScreen: return el::NamedKey::PrintScreen;
    case NamedKey::ScrollLock: return el::NamedKey::ScrollLock;
    case NamedKey::Pause: return el::NamedKey::Pause;
    case NamedKey::ContextMenu: return el::NamedKey::ContextMenu;
    case NamedKey::Space: return el::TextKey{" "};
    default: break;
  }
  if (key >= NamedKey::F1 && key <= NamedKey::F24) {
    return el::FunctionKey{static_cast<std::uint8_t>(static_cast<int>(key) - static_cast<int>(NamedKey::F1) + 1)};
  }
  return std::nullopt;
}

// Shift, Control, Alt and the logo key, told apart by side. The window's key
// routine and the shortcut capture follow what is held from these presses and
// releases; the modifier flags alone cannot say when the last key came up.
std::optional<el::Key> modifier(NamedKey key, const platform::KeyEvent& event) {
  const bool right = event.location == platform::KeyLocation::Right;
  const auto side = [&](el::ModifierKey left, el::ModifierKey right_key) { return right ? right_key : left; };
  std::optional<el::ModifierKey> which;
  switch (key) {
    case NamedKey::Shift: which = side(el::ModifierKey::ShiftLeft, el::ModifierKey::ShiftRight); break;
    case NamedKey::Control: which = side(el::ModifierKey::ControlLeft, el::ModifierKey::ControlRight); break;
    case NamedKey::Alt: which = side(el::ModifierKey::AltLeft, el::ModifierKey::AltRight); break;
    case NamedKey::Super: which = side(el::ModifierKey::SuperLeft, el::ModifierKey::SuperRight); break;
    default: return std::nullopt;
  }
  return el::ModifierChange{.modifier = *which, .pressed = event.state == platform::KeyState::Pressed};
}

// The first character of `text`, A to Z lower-cased; none for empty text.
std::optional<char32_t> first_char(const std::string& text) {
  const std::optional<base::Utf8Char> c = base::decode_utf8_char(text);
  if (!c) return std::nullopt;
  return (c->value >= U'A' && c->value <= U'Z') ? c->value - U'A' + U'a' : c->value;
}

bool printable(char32_t c) { return c > 32 && !(c >= 127 && c <= 159); }

// xkb key codes are Linux key codes plus 8.
constexpr std::uint32_t kXkbOffset = 8;

// The physical key's code; none for keys without one.
std::optional<std::uint8_t> physical_code(const platform::KeyEvent& event) {
  if (event.keycode < kXkbOffset) return std::nullopt;
  return overlay::physical_key(event.keycode - kXkbOffset);
}

// The character of a command chord: on a non-Latin layout, the character of
// the physical key, so that Ctrl+C copies whatever the layout puts on that
// key; a key without one (or outside the key table) keeps the layout's.
char32_t command_character(char32_t c, const platform::KeyEvent& event) {
  if (c <= 127) return c;
  const std::optional<std::uint8_t> code = physical_code(event);
  if (!code) return c;
  return shortcuts::keys::key_character(*code).value_or(c);
}

}  // namespace

el::KeyEvent with_modifiers(el::Key key, platform::Modifiers m) {
  return el::KeyEvent{
      .key = std::move(key), .shift = m.shift(), .cmd = m.control(), .alt = m.alt(), .ctrl = m.control(), .logo = m.super()};
}

std::optional<el::Key> translate_key(const platform::KeyEvent& event, platform::Modifiers modifiers) {
  return std::visit(
      [&](const auto& key) -> std::optional<el::Key> {
        using K = std::decay_t<decltype(key)>;
        if constexpr (std::is_same_v<K, NamedKey>) {
          if (std::optional<el::Key> m = modifier(key, event)) return m;
          return named(key);
        } else if constexpr (std::is_same_v<K, platform::CharacterKey>) {
          if (!modifiers.control()) return el::TextKey{key.text};
          const std::optional<char32_t> c = first_char(key.text);
          if (!c) return std::nullopt;
          return el::CommandKey{command_character(*c, event)};
        } else if constexpr (std::is_same_v<K, platform::UnidentifiedKey>) {
          if (!modifiers.control()) return std::nullopt;
          const std::optional<char32_t> c = first_char(event.unmodified_text);
          if (!c || !printable(*c)) return std::nullopt;
          return el::CommandKey{command_character(*c, event)};
        } else {
          return std::nullopt;  // dead keys
        }
      },
      event.logical);
}

input::KeyWord key_word(const platform::KeyEvent& event, platform::Modifiers m) {
  return input::KeyWord{
      .modifiers = {.shift = m.shift(), .ctrl = m.control(), .alt = m.alt(), .command = m.control(), .super = m.super()},
      .pressed = event.state == platform::KeyState::Pressed,
      .repeat = event.repeat,
      .code = physical_code(event)};
}

}  // namespace kelp::windows
