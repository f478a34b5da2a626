#pragma once
// Absolutely positioned children, placed in their parent's padding box.

#include <functional>

#include "box_layout/detail/resolve.h"

namespace box_layout::detail {

// Where the box would sit in flow, given its margin-box size, relative to the parent's
// border box.
using StaticPosition = std::function<Point<float>(Size<float> margin_box)>;

// `area` is the containing block: left and top of the padding box, width and height.
// Returns the child's margin-box bottom-right extent for the parent's content size.
Size<float> layout_absolute_child(Tree& tree, NodeId child, Point<float> origin, Size<float> area,
                                  const StaticPosition& static_position);

}  // namespace box_layout::detail
