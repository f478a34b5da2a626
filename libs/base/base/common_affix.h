#pragma once
// The common start and end of two byte strings, as an edit that replaced one range
// leaves them: the bytes between are what changed.

#include <cstddef>
#include <string_view>

namespace base {

// How many bytes `a` and `b` share from their starts.
std::size_t common_prefix(std::string_view a, std::string_view b);

// How many bytes `a` and `b` share from their ends, at most `limit` (at most the shorter
// size; pass what the prefix leaves so that the two do not overlap).
std::size_t common_suffix(std::string_view a, std::string_view b, std::size_t limit);

}  // namespace base
