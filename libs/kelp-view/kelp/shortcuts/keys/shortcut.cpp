#include "kelp/shortcuts/keys/shortcut.h"

#include <string>
#include <string_view>

#include "kelp/shortcuts/keys/key_table.h"

namespace kelp::shortcuts::keys {
namespace {

char32_t lower(char32_t c) { return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c; }

// Whether the event's key is the one-character key `name` stands for: the
// character of a command chord (letters without case, nothing beyond ASCII),
// or a text of exactly that one byte.
bool same_character(const el::Key& key, char name) {
  const char32_t want = lower(static_cast<unsigned char>(name));
  if (const auto* c = std::get_if<el::CommandKey>(&key)) {
    const char32_t got = lower(c->ch);
    return got <= 127 && got == want;
  }
  if (const auto* t = std::get_if<el::TextKey>(&key); t != nullptr && t->text.size() == 1) {
    return lower(static_cast<unsigned char>(t->text[0])) == want;
  }
  return false;
}

}  // namespace

std::optional<char32_t> key_character(std::uint8_t key) {
  const std::optional<std::string_view> name = key_name(key);
  if (!name) return std::nullopt;
  const std::string character = punctuation_character(*name);
  if (character.size() != 1) return std::nullopt;
  return static_cast<char32_t>(static_cast<unsigned char>(character[0]));
}

bool Shortcut::matches(const el::KeyEvent& e) const {
  const bool ctrl = (modifiers & Modifiers::Ctrl) != 0;
  if (e.shift != ((modifiers & Modifiers::Shift) != 0) || e.alt != ((modifiers & Modifiers::Alt) != 0) ||
      e.logo != ((modifiers & Modifiers::Super) != 0) || e.ctrl != ctrl || e.cmd != ctrl) {
    return false;
  }
  // Only letters and digits are matched against key events: a punctuation
  // key's character moves between layouts, and named keys have none.
  const std::string_view name = key_row(key).name;
  return name.size() == 1 && same_character(e.key, name[0]);
}

}  // namespace kelp::shortcuts::keys
