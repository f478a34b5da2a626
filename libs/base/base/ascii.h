#pragma once
// ASCII rules for protocol texts: case in header names, token types and
// schemes; hexadecimal digits and percent escapes.

#include <cstddef>
#include <optional>
#include <string_view>

namespace base {

// Equal when the ASCII letters A-Z and a-z are taken as the same; every other
// byte must match exactly.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

// The value of a hexadecimal digit, either case; none for any other byte.
std::optional<int> hex_digit(char c);

// The byte that a "%XY" escape starting at `at` stands for; none when no
// complete escape starts there.
std::optional<char> percent_escape_at(std::string_view text, std::size_t at);

}  // namespace base
