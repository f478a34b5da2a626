#pragma once
// The part of an overlay's window that its last frame drew on: the rounded
// boxes of the outermost nodes that paint anything, and the same boxes as the
// server pixel rows of an X11 window shape. Without a compositing manager an
// X server shows a window's transparent pixels as they are (black), so the
// window is cut to this shape there.

#include <span>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp/el/radii.h"
#include "kelp/window_state/painted.h"
#include "kelp/windows/overlay/input_shape.h"

namespace kelp::windows::overlay {

// A box in points with its corner radii (top-left, top-right, bottom-right, bottom-left).
struct RoundedBox {
  PointRect rect;
  el::Radii radii{};
};

// Walks the nodes from the root: a node that paints (a fill, border, shadow,
// gradient, image, icon, shape or text) gives its box where it was drawn, and
// its subtree lies inside it; a node that paints nothing passes on to its
// children. Hidden nodes and nodes drawn fully transparent give nothing.
// `with_hits` adds, as square boxes, the regions that take the pointer although
// nothing is drawn on them (a region inside a drawn box is already in it).
std::vector<RoundedBox> drawn_boxes(std::span<const commit::FlatNode> nodes, const window_state::PaintedInput& painted,
                                    bool with_hits);

// The boxes at `scale` as rows of whole pixels: outward to whole pixels, each
// corner cut where its circle leaves a pixel row's centre (a radius is limited
// to half the box's shorter side), equal neighbouring rows merged.
std::vector<ShapeRect> rounded_rows(std::span<const RoundedBox> boxes, float scale);

}  // namespace kelp::windows::overlay
