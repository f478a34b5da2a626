/*
 * Builds, checks and names key combinations by plain text rules, with no call to the window
 * system. create() lower-cases the key and hands the result to validate(), which alone decides
 * what is allowed; label() turns the same fields into display text. Since Shortcut is an open
 * struct, one filled in field by field has passed no check until validate() is called on it.
 */
#include "shortcut/shortcut.h"

#include <array>
#include <string>

namespace talvo::shortcut {
namespace {

constexpr std::array<std::string_view, 14> kNamedKeys = {
    "space", "enter", "tab", "backspace", "delete", "insert", "home",
    "end",   "pageup", "pagedown", "up", "down", "left", "right"};

bool is_ascii_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

std::optional<int> function_key_number(std::string_view key) {
  // "f" followed by 1..24 in its plain decimal form: f01, f+1 and f25 are refused.
  if (key.size() < 2 || key.size() > 3 || key[0] != 'f' || key[1] == '0') return std::nullopt;
  // The length check leaves at most two digits, so n stays below 100 and cannot overflow: "f24"
  // gives 2, then 2 * 10 + 4 = 24.
  int n = 0;
  for (char c : key.substr(1)) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > 24) return std::nullopt;
  return n;
}

namespace {

// Names match exactly: "F5" and "Space" are refused here, though a single "A" passes. Keys from
// create() arrive already lower-cased.
bool key_accepted(std::string_view key) {
  if (key.size() == 1 && is_ascii_alnum(key[0])) return true;
  if (function_key_number(key)) return true;
  for (std::string_view name : kNamedKeys) {
    if (key == name) return true;
  }
  return false;
}

}  // namespace

std::expected<Shortcut, base::Error> Shortcut::create(std::string_view key, bool control, bool alt,
                                                      bool shift, bool platform) {
  std::string lowered(key);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  Shortcut s;
  s.control = control;
  s.alt = alt;
  s.shift = shift;
  s.platform = platform;
  s.key = std::move(lowered);
  if (auto ok = s.validate(); !ok) return std::unexpected(ok.error());
  return s;
}

// The first broken rule gives the message, so the order matters to the user. A shortcut without a
// key fails in both branches: the flags only choose the text, so Ctrl + Alt asks for a regular key
// and Ctrl alone for a second modifier.
std::expected<void, base::Error> Shortcut::validate() const {
  if (!key) {
    const int flags = int(control) + int(alt) + int(shift) + int(platform);
    if (flags >= 2) return std::unexpected(base::Error("Include a regular key on this operating system."));
    return std::unexpected(base::Error("Press at least two modifier keys."));
  }
  // Shift does not count here, because Shift with a letter is ordinary typing.
  if (!control && !alt && !platform) {
    return std::unexpected(base::Error("Include Ctrl, Alt, or the system modifier with a key."));
  }
  if (!key_accepted(*key)) {
    return std::unexpected(
        base::Error("Use a letter, number, function key, Space, or a navigation key."));
  }
  return {};
}

std::string Shortcut::label() const {
  std::string out;
  auto add = [&out](std::string_view part) {
    if (!out.empty()) out += " + ";
    out += part;
  };
  if (control) add("Ctrl");
  if (alt) add("Alt");
  if (shift) add("Shift");
  if (platform) add("Super");
  if (key) add(key_display_name(*key));
  return out;
}

std::string key_display_name(std::string_view key) {
  if (key == "pageup") return "Page Up";
  if (key == "pagedown") return "Page Down";
  std::string out(key);
  // Only a first character that is a single byte is capitalised.
  if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

// Compares with a lower-case "v" and wants exactly Control and Shift, so "V" or an added Alt does
// not match.
bool is_paste_last_combination(const Shortcut& s) {
  return s.key && *s.key == "v" && s.control && s.shift && !s.alt && !s.platform;
}

}  // namespace talvo::shortcut
