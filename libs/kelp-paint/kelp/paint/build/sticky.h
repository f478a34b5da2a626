#pragma once
// Sticky placement while painting: the shift that keeps a sticky node at an inset from
// its scroll container's visible edge without leaving the box that contains it, and the
// hand-over fade of a stuck header while the next one pushes in.

#include <cmath>
#include <cstdint>
#include <optional>

#include "kelp/el/visual.h"

namespace kelp::paint::build {

// The node's container bounds: the visible extent of its nearest scroll container and
// the padding box it must stay inside, per axis. Points.
struct ContentBounds {
  float view_top = -INFINITY, view_bottom = INFINITY;
  float inner_top = -INFINITY, inner_bottom = INFINITY;
  float view_left = -INFINITY, view_right = INFINITY;
  float inner_left = -INFINITY, inner_right = INFINITY;
};

using el::StickyEdge;

struct StickyPlacement {
  float inset = 0;
  StickyEdge edge = StickyEdge::Top;
  std::uint8_t flag = 0;  // bit 0: the inset is measured to the node's far edge
};

// The node's extent as painted without its offset motion (points).
struct StickyExtent {
  float top = 0, left = 0, width = 0, height = 0;
};

// The shift along the sticky axis: never against the edge, 0 when not finite.
float sticky_shift(const StickyPlacement& spec, const ContentBounds& b, const StickyExtent& e);

// The hand-over factor of a stuck top header: 1 while the next header lies at least
// `distance` + `length` below its stuck top, falling to 0 within `distance`.
float handoff_factor(float next_top, float stuck_top, float distance, float length);

}  // namespace kelp::paint::build
