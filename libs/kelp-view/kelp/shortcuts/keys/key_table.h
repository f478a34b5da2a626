#pragma once
// The physical keys a shortcut may use: each key's lower-case name, its W3C
// UI Events code name, the code the window layer gives it, and the label
// users see for it.

#include <cstdint>
#include <optional>
#include <string_view>

namespace kelp::shortcuts::keys {

struct KeyRow {
  std::string_view name;
  std::string_view code_name;
  std::uint8_t code = 0;
  std::string_view label;
};

// The code of the key named `name` (lower case); none for a name not in the table.
std::optional<std::uint8_t> code_of_name(std::string_view name);
// The name of a key code; none for a code outside the table.
std::optional<std::string_view> key_name(std::uint8_t code);
// The row of a key code; a code outside the table stops the program.
const KeyRow& key_row(std::uint8_t code);

}  // namespace kelp::shortcuts::keys
