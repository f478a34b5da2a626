#include "kelp/shortcuts/keys/shortcut.h"

#include <array>

#include "base/fatal.h"

namespace kelp::shortcuts::keys {
namespace {

// Codes of keys without a character: Backspace, Enter, Space, Tab, End,
// Delete, Home, Insert, PageDown, PageUp, the four arrows, Escape, F1 to F24.
constexpr std::array<std::uint8_t, 15> kPlainKeys{52, 57, 62, 63, 72, 73, 75, 76, 77, 78, 79, 80, 81, 82, 114};
constexpr std::uint8_t kF1 = 159, kF24 = 182;

constexpr std::array<std::pair<std::uint8_t, char32_t>, 11> kPunctuation{{
    {code::Backquote, U'`'}, {code::Backslash, U'\\'}, {code::BracketLeft, U'['}, {code::BracketRight, U']'},
    {code::Comma, U','}, {code::Equal, U'='}, {code::Minus, U'-'}, {code::Period, U'.'}, {code::Quote, U'\''},
    {code::Semicolon, U';'}, {code::Slash, U'/'},
}};

char32_t lower(char32_t c) { return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c; }

std::optional<char32_t> event_character(const el::Key& key) {
  if (const auto* c = std::get_if<el::CommandKey>(&key)) return lower(c->ch);
  if (const auto* t = std::get_if<el::TextKey>(&key); t != nullptr && t->text.size() == 1) {
    return lower(static_cast<unsigned char>(t->text[0]));
  }
  return std::nullopt;
}

}  // namespace

std::optional<char32_t> key_character(std::uint8_t key) {
  if (key >= code::KeyA && key < code::KeyA + 26) return U'a' + (key - code::KeyA);
  if (key >= code::Digit0 && key < code::Digit0 + 10) return U'0' + (key - code::Digit0);
  for (const auto& [k, ch] : kPunctuation) {
    if (k == key) return ch;
  }
  for (const std::uint8_t k : kPlainKeys) {
    if (k == key) return std::nullopt;
  }
  if (key >= kF1 && key <= kF24) return std::nullopt;
  base::fatal("validated physical shortcut key");
}

bool Shortcut::matches(const el::KeyEvent& e) const {
  const bool ctrl = (modifiers & Modifiers::Ctrl) != 0;
  if (e.shift != ((modifiers & Modifiers::Shift) != 0) || e.alt != ((modifiers & Modifiers::Alt) != 0) ||
      e.logo != ((modifiers & Modifiers::Super) != 0) || e.ctrl != ctrl || e.cmd != ctrl) {
    return false;
  }
  const std::optional<char32_t> want = key_character(key);
  return want && event_character(e.key) == want;
}

}  // namespace kelp::shortcuts::keys
