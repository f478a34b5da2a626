/*
 * Writes a shortcut in three forms: labels for users, a lower-case text and the desktop portal's
 * trigger. Each puts the modifiers first, in the order Ctrl, Alt, Shift, Super, and ends with a
 * string found through key_row, so a key code outside the table stops the program in all three.
 */
#include <array>
#include <string_view>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "kelp/shortcuts/keys/key_table.h"
#include "kelp/shortcuts/keys/shortcut.h"

namespace kelp::shortcuts::keys {

std::vector<std::string> modifier_labels(const ModifierFlags& m) {
  std::vector<std::string> labels;
  if (m.ctrl || m.primary) labels.emplace_back("Ctrl");
  if (m.alt) labels.emplace_back("Alt");
  if (m.shift) labels.emplace_back("Shift");
  if (m.super_) labels.emplace_back("Super");
  return labels;
}

std::vector<std::string> Shortcut::label() const {
  const bool ctrl = (modifiers & Modifiers::Ctrl) != 0;
  // Ctrl is passed as both flags, which modifier_labels merges into one label. Modifiers 5 (Ctrl
  // and Shift) on pagedown give "Ctrl", "Shift", "Page Down".
  std::vector<std::string> parts = modifier_labels({.shift = (modifiers & Modifiers::Shift) != 0,
                                                    .ctrl = ctrl,
                                                    .alt = (modifiers & Modifiers::Alt) != 0,
                                                    .primary = ctrl,
                                                    .super_ = (modifiers & Modifiers::Super) != 0});
  parts.emplace_back(key_row(key).label);
  return parts;
}

}  // namespace kelp::shortcuts::keys

namespace kelp::shortcuts::keys {
namespace {

// The keys whose X keysym name differs from their own name.
constexpr std::array<std::pair<std::string_view, std::string_view>, 15> kKeysymNames{{
    {"escape", "Escape"}, {"enter", "Return"}, {"tab", "Tab"}, {"backspace", "BackSpace"}, {"delete", "Delete"},
    {"insert", "Insert"}, {"home", "Home"}, {"end", "End"}, {"pageup", "Prior"}, {"pagedown", "Next"},
    {"left", "Left"}, {"right", "Right"}, {"up", "Up"}, {"down", "Down"}, {"quote", "apostrophe"},
}};

// Each character here must stay a single byte, because key_character reports no character for a
// longer string.
constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kPunctuationNames{{
    {"minus", "-"}, {"equal", "="}, {"comma", ","}, {"slash", "/"}, {"quote", "'"}, {"period", "."},
    {"semicolon", ";"}, {"backslash", "\\"}, {"backquote", "`"}, {"bracketleft", "["}, {"bracketright", "]"},
}};

// The length test keeps the letter key "f" out; the table's other names starting with f are f1 to
// f24.
bool is_function_key(std::string_view name) { return name.size() > 1 && name[0] == 'f'; }

// Names are matched to kOrder by index, so callers must list them as Ctrl, Alt, Shift, Super. With
// the lower-case names, 9 appends "ctrl+super+"; 0 appends nothing, and bits above the four are
// ignored.
void append_modifiers(std::string& out, std::uint8_t modifiers, const std::array<std::string_view, 4>& names) {
  constexpr std::array<std::uint8_t, 4> kOrder{Modifiers::Ctrl, Modifiers::Alt, Modifiers::Shift, Modifiers::Super};
  for (std::size_t i = 0; i < kOrder.size(); ++i) {
    if ((modifiers & kOrder[i]) == 0) continue;
    out += names[i];
    out += '+';
  }
}

}  // namespace

std::string key_label(char32_t character) {
  if (character == U' ') return "Space";
  // Changes ASCII letters only; a letter such as é keeps its case.
  if (character >= U'a' && character <= U'z') return std::string(1, static_cast<char>(character - U'a' + U'A'));
  std::string out;
  base::append_utf8(out, character);
  return out;
}

std::string punctuation_character(std::string_view name) {
  for (const auto& [n, ch] : kPunctuationNames) {
    if (n == name) return std::string(ch);
  }
  // Letters and digits thus come back as their own one-byte character, while "pagedown" stays a
  // word.
  return std::string(name);
}

// The result views a string literal, so callers may keep it.
std::string_view x_keysym_name(std::uint8_t key) {
  const std::string_view name = key_row(key).name;
  if (name == "backquote") return "grave";
  for (const auto& [n, sym] : kKeysymNames) {
    if (n == name) return sym;
  }
  // The code name already has the capital F: "f5" gives "F5".
  if (is_function_key(name)) return key_row(key).code_name;  // F1 ... F24
  // Left here are letters, digits, space and punctuation such as "minus", whose own names are
  // already the keysym names.
  return name;
}

std::string Shortcut::fmt() const {
  std::string out;
  append_modifiers(out, modifiers, {"ctrl", "alt", "shift", "super"});
  out += key_row(key).name;
  return out;
}

std::string Shortcut::preferred_trigger() const {
  std::string out;
  append_modifiers(out, modifiers, {"CTRL", "ALT", "SHIFT", "LOGO"});
  out += x_keysym_name(key);
  return out;
}

}  // namespace kelp::shortcuts::keys
