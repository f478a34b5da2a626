#pragma once
// The paint declarations of an exported element: background layers, edge
// fade masks, corner radii, border, shadows, opacity, clipping and blurs.

#include "kelp/el/paint.h"
#include "kelp/export/css_values.h"

namespace kelp::export_::css {

// Appends to `list`, which already holds the element's layout declarations
// (a layout border makes the paint border a plain CSS border).
void paint(const el::PaintProps& props, Declarations& list, float width, float height);

}  // namespace kelp::export_::css
