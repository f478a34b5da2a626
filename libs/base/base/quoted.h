#pragma once
// A text in double quotes for messages: quotes, backslashes and control
// characters escaped, so that an empty or odd name stays visible.

#include <string>
#include <string_view>

namespace base {

// "\n", "\r" and "\t" short; other control characters and DEL as "\u{hex}".
std::string quoted(std::string_view text);

}  // namespace base
