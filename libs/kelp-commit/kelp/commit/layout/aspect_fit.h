#pragma once
// Aspect-fitted boxes: after the first layout, a node that asks for the largest box of
// a ratio inside the box it received gets that box as its size, and the tree is laid
// out once more.

#include <optional>

#include "kelp/el/visual.h"
#include "kelp_layout/style/convert.h"

namespace kelp::commit::relayout {

using el::AspectFit;
using kelp_layout::style::Style;

// `style` with width = min(w, h x ratio) (w when that is NaN; not below 0) and
// height = width / ratio, in points, with no aspect ratio of its own, flex basis auto,
// flex grow 0 and flex shrink 0. A ratio that is not positive and finite has no box:
// none, and the node keeps its first layout.
std::optional<Style> expand_scaled(const Style& style, float ratio, float w, float h);

}  // namespace kelp::commit::relayout
