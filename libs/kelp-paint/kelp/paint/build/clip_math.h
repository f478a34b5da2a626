#pragma once
// Rectangle and clip arithmetic of the display-list build: NaN-aware intersection, the
// corner bands of rounded rectangles and the merge of soft edges. Device pixels,
// rectangles as (x0, y0, x1, y1).

#include <array>
#include <cmath>

#include "kelp/draw/instance.h"

namespace kelp::paint::build {

using draw::Vec4;
using Radii4 = std::array<float, 4>;  // top-left, top-right, bottom-right, bottom-left
using Fades4 = std::array<float, 4>;  // left, top, right, bottom

// Maximum and minimum where a NaN operand yields the other one. Inline: every visited
// node takes several of them, and a call costs more than the comparison.
inline float nan_max(float a, float b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return a > b ? a : b;
}

inline float nan_min(float a, float b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return a < b ? a : b;
}

// Larger low bounds, smaller high bounds; a NaN bound yields the other side's.
inline Vec4 intersect(const Vec4& a, const Vec4& b) {
  return {nan_max(a.x, b.x), nan_max(a.y, b.y), nan_min(a.z, b.z), nan_min(a.w, b.w)};
}

inline bool is_empty(const Vec4& r) { return r.x >= r.z || r.y >= r.w; }

// The width of edge a corner of radius r takes: r itself, or 1.5286648 r for a
// continuous corner (negative r).
float corner_band(float r);

// True when region `r` is untouched by the rounding of the rounded rect `c`: r is
// empty, or lies between the left and right bands, or between the top and bottom ones.
bool sees_no_rounding(const Vec4& r, const Vec4& c, const Radii4& radii);

// A clip with soft edges: the hard rectangle, the fade widths and the lines their ramps
// start from.
struct ClipSet {
  Vec4 rect = draw::CLIP_UNBOUNDED;
  Fades4 fades{};
  Vec4 origin = draw::CLIP_UNBOUNDED;
  bool operator==(const ClipSet&) const = default;
};

// Merges the soft edges of `own` into `into`, edge by edge: an own edge (width not 0)
// replaces the inherited one when its origin lies at least the inherited width further
// in, or when it is at least as wide; NaN comparisons keep the inherited edge.
void merge_fades(ClipSet& into, const Fades4& own_fades, const Vec4& own_origin);

// Whether any edge is soft (width not 0): most clips have none, and the walk asks
// this before merging or narrowing by them.
inline bool any_fade(const Fades4& f) { return f[0] != 0 || f[1] != 0 || f[2] != 0 || f[3] != 0; }

// One rounded clip: rectangle and signed radii.
struct RoundedClip {
  Vec4 rect;
  Radii4 radii{};
  bool operator==(const RoundedClip&) const = default;
};

}  // namespace kelp::paint::build
