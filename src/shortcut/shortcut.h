#pragma once
// The push-to-talk key combination: its data, validation, label and saved form.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace json {
class Reader;
}

namespace talvo::shortcut {

struct Shortcut {
  bool control = false;
  bool alt = false;
  bool shift = false;
  bool platform = false;  // the system modifier (Super on Linux)
  std::optional<std::string> key;  // lower-case key name; none for modifiers only

  // Control and Shift with the key "space".
  static Shortcut default_shortcut() { return Shortcut{true, false, true, false, "space"}; }
  // Lower-cases ASCII letters of `key`, then validates the combination.
  static std::expected<Shortcut, base::Error> create(std::string_view key, bool control, bool alt,
                                                     bool shift, bool platform);

  std::expected<void, base::Error> validate() const;
  // For example "Ctrl + Shift + Space".
  std::string label() const;

  // The saved form: {"control":…,"alt":…,"shift":…,"platform":…,"key":…}.
  void to_json(std::string& out) const;
  static std::expected<Shortcut, base::Error> from_json(json::Reader& reader);

  bool operator==(const Shortcut&) const = default;
};

// The display text of one key name: "pageup" is "Page Up", "f5" is "F5".
std::string key_display_name(std::string_view key);

// The number of a function key name "f1" to "f24", none for any other text.
std::optional<int> function_key_number(std::string_view key);

// Ctrl+Shift+V, reserved for Paste last.
bool is_paste_last_combination(const Shortcut& s);

}  // namespace talvo::shortcut
