/*
 * Computes a sticky node's one-directional shift and a stuck header's fade from plain numbers,
 * keeping no state.
 */
#include "kelp/paint/build/sticky.h"

#include <algorithm>
#include <cmath>

#include "kelp/paint/build/clip_math.h"

namespace kelp::paint::build {

namespace {

// The outer clamp against 0 turns NaN into 0.
float at_least_zero(float v) { return v > 0 ? v : 0.0f; }
float at_most_zero(float v) { return v < 0 ? v : 0.0f; }

}  // namespace

float sticky_shift(const StickyPlacement& spec, const ContentBounds& b, const StickyExtent& e) {
  const float inset = (spec.flag & 1u) ? spec.inset - e.height : spec.inset;
  const float top = e.top, bottom = e.top + e.height;
  const float left = e.left, right = e.left + e.width;
  float s;
  if (spec.edge == StickyEdge::Top) {
    // The smaller of the pull to the inset and the room left in the box wins. Clamping at 0 comes
    // last, so a node already past its box is not pushed up.
    s = at_least_zero(nan_min(b.view_top + inset - top, b.inner_bottom - bottom));
  } else if (spec.edge == StickyEdge::Bottom) {
    s = at_most_zero(nan_max(b.view_bottom - inset - bottom, b.inner_top - top));
  } else {
    s = at_least_zero(nan_min(b.view_left + inset - left, b.inner_right - right));
  }
  return std::isfinite(s) ? s : 0.0f;
}

// The floor on `length` avoids a division by zero: a zero length fades over 0.001 points.
float handoff_factor(float next_top, float stuck_top, float distance, float length) {
  return std::clamp((next_top - stuck_top - distance) / std::fmax(length, 0.001f), 0.0f, 1.0f);
}

}  // namespace kelp::paint::build
