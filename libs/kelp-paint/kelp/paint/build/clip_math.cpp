/*
 * Arithmetic on plain rectangles, radii and fade widths, with no state kept between calls. Signed
 * radii become band widths for the rounding test, and nested soft edges are merged one side at a
 * time.
 */
#include "kelp/paint/build/clip_math.h"

#include <cmath>

namespace kelp::paint::build {

float corner_band(float r) { return r >= 0 ? r : r * -1.5286648f; }

bool sees_no_rounding(const Vec4& r, const Vec4& c, const Radii4& radii) {
  if (is_empty(r)) return true;
  const float tl = corner_band(radii[0]), tr = corner_band(radii[1]);
  const float br = corner_band(radii[2]), bl = corner_band(radii[3]);
  const float left = std::fmax(tl, bl), right = std::fmax(tr, br);
  const float top = std::fmax(tl, tr), bottom = std::fmax(br, bl);
  // Comparisons that meet a NaN fail, which keeps the rounding in force.
  const bool between_sides = r.x >= c.x + left && r.z <= c.z - right;
  // Corners cut only where a side band crosses an end band, so clearing one pair of bands is
  // enough.
  const bool between_ends = r.y >= c.y + top && r.w <= c.w - bottom;
  return between_sides || between_ends;
}

namespace {

// Whether the own edge `i` replaces the inherited one.
bool takes_edge(int i, const ClipSet& inherited, float own_width, const Vec4& own_origin) {
  // Widths compare by size; the sign is left to the stored value. An inherited width of 0 gives
  // way to any own edge.
  const float width = std::fabs(inherited.fades[static_cast<std::size_t>(i)]);
  float inward = 0;
  switch (i) {
    case 0: inward = own_origin.x - inherited.origin.x; break;
    case 1: inward = own_origin.y - inherited.origin.y; break;
    case 2: inward = inherited.origin.z - own_origin.z; break;
    default: inward = inherited.origin.w - own_origin.w; break;
  }
  return inward >= width || std::fabs(own_width) >= width;
}

float& origin_edge(Vec4& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : i == 2 ? v.z : v.w; }
float origin_edge(const Vec4& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : i == 2 ? v.z : v.w; }

}  // namespace

void merge_fades(ClipSet& into, const Fades4& own_fades, const Vec4& own_origin) {
  for (int i = 0; i < 4; ++i) {
    const float own = own_fades[static_cast<std::size_t>(i)];
    // Without the zero test, an own clip lying far enough in would erase an inherited fade.
    if (own == 0 || !takes_edge(i, into, own, own_origin)) continue;
    into.fades[static_cast<std::size_t>(i)] = own;
    // Width and origin move together, as the ramp is measured from its origin.
    origin_edge(into.origin, i) = origin_edge(own_origin, i);
  }
}

}  // namespace kelp::paint::build
