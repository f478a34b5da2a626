#pragma once
// The kinds of mark a text field's range can carry.

#include <cstddef>
#include <cstdint>

namespace kelp::el {

enum class MarkKind : std::uint8_t { Bold = 0, Italic = 1, Underline = 2, Strike = 3, Code = 4, Link = 5, Pill = 6 };

// How many kinds there are, for tables indexed by kind.
inline constexpr std::size_t kMarkKindCount = 7;

}  // namespace kelp::el
