#pragma once
// The characters Unicode gives the White_Space property, and trimming them.

#include <string_view>

namespace base {

bool is_white_space(char32_t c);

// `text` without White_Space characters at either end. A byte that is not part
// of well-formed UTF-8 counts as a character that is not white space.
std::string_view trim_white_space(std::string_view text);

}  // namespace base
