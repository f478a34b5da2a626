#pragma once
// Where a paragraph's lines sit in their width. Start and end follow the
// line's direction, left and right do not; justified lines widen their white
// space (a line that ends its paragraph, or has none, sits at the start). The
// values are hashed into layout and fit keys.

#include <cstdint>

namespace kelp::text {

enum class LineAlign : std::uint8_t { Start, End, Left, Centre, Right, Justify };

}  // namespace kelp::text
