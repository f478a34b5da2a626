/*
 * Turns a script's key name into a logical key by trying three readings in turn: a table of exact
 * names, a function key number, then a single UTF-8 character. The first that matches wins, and a
 * name that fits none of them gives no key.
 */
#include "kelp/tooling/key_from_name.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <string>

#include "base/utf8.h"

namespace kelp::tooling::key_names {
namespace {

struct NamedKeyName {
  std::string_view name;
  el::NamedKey key;
};

using el::NamedKey;
constexpr std::array<NamedKeyName, 18> kNamedKeys{{
    {"Enter", NamedKey::Enter},       {"Backspace", NamedKey::Backspace},     {"Delete", NamedKey::Delete},
    {"Left", NamedKey::Left},         {"Right", NamedKey::Right},             {"Up", NamedKey::Up},
    {"Down", NamedKey::Down},         {"Home", NamedKey::Home},               {"End", NamedKey::End},
    {"PageUp", NamedKey::PageUp},     {"PageDown", NamedKey::PageDown},       {"Insert", NamedKey::Insert},
    {"PrintScreen", NamedKey::PrintScreen}, {"ScrollLock", NamedKey::ScrollLock}, {"Pause", NamedKey::Pause},
    {"Escape", NamedKey::Escape},     {"Tab", NamedKey::Tab},                 {"ContextMenu", NamedKey::ContextMenu},
}};

// "F" and an unsigned 8-bit decimal number (a leading "+" allowed) from 1 to 24.
std::optional<std::uint8_t> function_number(std::string_view name) {
  if (!name.starts_with('F')) return std::nullopt;
  std::string_view digits = name.substr(1);
  // std::from_chars takes no plus sign itself, so one is dropped here: "F+7" reads as 7, while
  // "F++7" still fails.
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty() || digits.front() == '-') return std::nullopt;
  std::uint8_t n = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // The end check refuses trailing text: "F5x" parses 5 but stops before the x. "F256" overflows
  // eight bits, which ec reports.
  if (ec != std::errc() || end != digits.data() + digits.size() || n < 1 || n > 24) return std::nullopt;
  return n;
}

bool is_one_character(std::string_view text) {
  const std::optional<base::Utf8Char> c = base::decode_utf8_char(text);
  // The decoded character must span the whole text: in "ab" the "a" takes one byte of two, so the
  // name is refused.
  return c && c->size == text.size();
}

}  // namespace

std::optional<el::Key> key_from_name(std::string_view name) {
  for (const NamedKeyName& k : kNamedKeys)
    if (k.name == name) return el::Key{k.key};
  if (const std::optional<std::uint8_t> n = function_number(name)) return el::Key{el::FunctionKey{.number = *n}};
  if (is_one_character(name)) return el::Key{el::TextKey{.text = std::string(name)}};
  return std::nullopt;
}

}  // namespace kelp::tooling::key_names
