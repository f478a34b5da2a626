#pragma once
// Broken invariants stop the program with a fixed message.

#include <string_view>

namespace base {

// Writes `message` and a line break to standard error, then aborts.
[[noreturn]] void fatal(std::string_view message);

}  // namespace base
