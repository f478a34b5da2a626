/*
 * Keeps the usable keys in one constant table and searches it row by row, by code or by name.
 * Names and codes are each unique in it, so the two lookups undo each other: "a" gives 19, and 19
 * gives "a". The lookups differ in how they treat a miss: key_row stops the program, while the
 * other two return an empty optional.
 */
#include "kelp/shortcuts/keys/key_table.h"

#include <algorithm>
#include <array>

#include "base/fatal.h"

namespace kelp::shortcuts::keys {
namespace {

// The 86 keys: letters, digits, F keys, named keys and punctuation.
constexpr std::array<KeyRow, 86> kKeyRows{{
    {"a", "KeyA", 19, "A"},
    {"b", "KeyB", 20, "B"},
    {"c", "KeyC", 21, "C"},
    {"d", "KeyD", 22, "D"},
    {"e", "KeyE", 23, "E"},
    {"f", "KeyF", 24, "F"},
    {"g", "KeyG", 25, "G"},
    {"h", "KeyH", 26, "H"},
    {"i", "KeyI", 27, "I"},
    {"j", "KeyJ", 28, "J"},
    {"k", "KeyK", 29, "K"},
    {"l", "KeyL", 30, "L"},
    {"m", "KeyM", 31, "M"},
    {"n", "KeyN", 32, "N"},
    {"o", "KeyO", 33, "O"},
    {"p", "KeyP", 34, "P"},
    {"q", "KeyQ", 35, "Q"},
    {"r", "KeyR", 36, "R"},
    {"s", "KeyS", 37, "S"},
    {"t", "KeyT", 38, "T"},
    {"u", "KeyU", 39, "U"},
    {"v", "KeyV", 40, "V"},
    {"w", "KeyW", 41, "W"},
    {"x", "KeyX", 42, "X"},
    {"y", "KeyY", 43, "Y"},
    {"z", "KeyZ", 44, "Z"},
    {"0", "Digit0", 5, "0"},
    {"1", "Digit1", 6, "1"},
    {"2", "Digit2", 7, "2"},
    {"3", "Digit3", 8, "3"},
    {"4", "Digit4", 9, "4"},
    {"5", "Digit5", 10, "5"},
    {"6", "Digit6", 11, "6"},
    {"7", "Digit7", 12, "7"},
    {"8", "Digit8", 13, "8"},
    {"9", "Digit9", 14, "9"},
    {"f1", "F1", 159, "F1"},
    {"f2", "F2", 160, "F2"},
    {"f3", "F3", 161, "F3"},
    {"f4", "F4", 162, "F4"},
    {"f5", "F5", 163, "F5"},
    {"f6", "F6", 164, "F6"},
    {"f7", "F7", 165, "F7"},
    {"f8", "F8", 166, "F8"},
    {"f9", "F9", 167, "F9"},
    {"f10", "F10", 168, "F10"},
    {"f11", "F11", 169, "F11"},
    {"f12", "F12", 170, "F12"},
    {"f13", "F13", 171, "F13"},
    {"f14", "F14", 172, "F14"},
    {"f15", "F15", 173, "F15"},
    {"f16", "F16", 174, "F16"},
    {"f17", "F17", 175, "F17"},
    {"f18", "F18", 176, "F18"},
    {"f19", "F19", 177, "F19"},
    {"f20", "F20", 178, "F20"},
    {"f21", "F21", 179, "F21"},
    {"f22", "F22", 180, "F22"},
    {"f23", "F23", 181, "F23"},
    {"f24", "F24", 182, "F24"},
    {"escape", "Escape", 114, "Esc"},
    {"enter", "Enter", 57, "Return"},
    {"space", "Space", 62, "Space"},
    {"tab", "Tab", 63, "Tab"},
    {"backspace", "Backspace", 52, "Backspace"},
    {"delete", "Delete", 72, "Delete"},
    {"insert", "Insert", 76, "Insert"},
    {"home", "Home", 75, "Home"},
    {"end", "End", 73, "End"},
    {"pageup", "PageUp", 78, "Page Up"},
    {"pagedown", "PageDown", 77, "Page Down"},
    {"left", "ArrowLeft", 80, "←"},
    {"right", "ArrowRight", 81, "→"},
    {"up", "ArrowUp", 82, "↑"},
    {"down", "ArrowDown", 79, "↓"},
    {"minus", "Minus", 45, "-"},
    {"equal", "Equal", 15, "="},
    {"comma", "Comma", 4, ","},
    {"period", "Period", 46, "."},
    {"slash", "Slash", 49, "/"},
    {"semicolon", "Semicolon", 48, ";"},
    {"quote", "Quote", 47, "'"},
    {"bracketleft", "BracketLeft", 2, "["},
    {"bracketright", "BracketRight", 3, "]"},
    {"backslash", "Backslash", 1, "\\"},
    {"backquote", "Backquote", 0, "`"},
}};

}  // namespace

// For codes already known to be valid, such as the key of a finished shortcut. The reference
// points into the constant table, so it stays valid for the whole run.
const KeyRow& key_row(std::uint8_t code) {
  // Compares codes and not positions, so rows may stand in any order. Code 0 is a real key,
  // backquote, and cannot be used to mean "no key".
  const auto row = std::ranges::find(kKeyRows, code, &KeyRow::code);
  // A shortcut is only made from a code the table holds.
  if (row == kKeyRows.end()) base::fatal("validated physical shortcut key");
  return *row;
}

// For codes that may be foreign: 16 is in no row and gives none, where key_row would end the
// program. The returned view refers to a string literal and does not expire.
std::optional<std::string_view> key_name(std::uint8_t code) {
  const auto row = std::ranges::find(kKeyRows, code, &KeyRow::code);
  if (row == kKeyRows.end()) return std::nullopt;
  return row->name;
}

// The comparison is exact: "pageup" gives 78, but "PageUp", which is the code name, gives none.
std::optional<std::uint8_t> code_of_name(std::string_view name) {
  // The array size has to equal the number of rows written out. A larger size would add blank rows
  // with an empty name and code 0, and an empty name would then find backquote's code.
  const auto row = std::ranges::find(kKeyRows, name, &KeyRow::name);
  if (row == kKeyRows.end()) return std::nullopt;
  return row->code;
}

}  // namespace kelp::shortcuts::keys
