#pragma once
// The layout declarations of an exported element: what its style changes
// from the page's reset rules (every element a relative flex box without
// margin, padding, border or minimum width).

#include "box_layout/style.h"
#include "kelp/export/css_values.h"

namespace kelp::export_::css {

// The root takes the whole width and no other size.
Declarations layout(const box_layout::Style& style, bool is_root);

}  // namespace kelp::export_::css
