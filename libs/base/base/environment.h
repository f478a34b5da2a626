#pragma once
// Reads the process environment.

#include <cstdlib>
#include <optional>
#include <string_view>

namespace base {

// The value of environment variable `name`; none when it is not set.
inline std::optional<std::string_view> environment_variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string_view(value);
}

}  // namespace base
