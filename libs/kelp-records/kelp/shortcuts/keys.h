#pragma once
// The physical keys a shortcut may use and the labels shown for a shortcut.
// A shortcut is a key code of the table and the held modifiers, two bytes.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelp::shortcuts::keys {

namespace modifier {
inline constexpr std::uint8_t kCtrl = 1;
inline constexpr std::uint8_t kAlt = 2;
inline constexpr std::uint8_t kShift = 4;
inline constexpr std::uint8_t kSuper = 8;
}  // namespace modifier

// One key of the table: its lower-case name, its W3C UI Events code name,
// the number the window layer gives it, and the label users see.
struct KeyRow {
  std::string_view name;
  std::string_view code_name;
  std::uint8_t code = 0;
  std::string_view label;
};

// The code of the key named `name` (lower case); none for a name not in the table.
std::optional<std::uint8_t> code_of_name(std::string_view name);

struct ModifierFlags {
  bool shift = false, ctrl = false, alt = false, primary = false, super_ = false;
};
// "Ctrl" (for ctrl or primary), "Alt", "Shift", "Super", in that order, each once.
std::vector<std::string> modifier_labels(const ModifierFlags& flags);

struct Shortcut {
  std::uint8_t key = 0;        // a code of the key table
  std::uint8_t modifiers = 0;  // `modifier` bits
  bool operator==(const Shortcut&) const = default;

  // The modifier labels, then the key's label; callers join them with "+".
  std::vector<std::string> label() const;
};

}  // namespace kelp::shortcuts::keys
