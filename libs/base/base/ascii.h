#pragma once
// ASCII case rules, for protocol texts: header names, token types, schemes.

#include <string_view>

namespace base {

// Equal when the ASCII letters A-Z and a-z are taken as the same; every other
// byte must match exactly.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

}  // namespace base
