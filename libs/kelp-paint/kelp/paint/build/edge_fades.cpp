/*
 * Narrows a clip and works out its four edge fades in device pixels. Declared widths are taken
 * first, scroll-edge fades then overwrite them on the scrolling sides, and the results are merged
 * side by side with what the clip already carries. Growth rows use the same merge for their bottom
 * edge. The scroll shift is computed separately, from the same pinned or free offset as the fades.
 */
#include "kelp/paint/build/edge_fades.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "kelp/text/paint/box_fill.h"

namespace kelp::paint::build {

namespace {

// Candidate replaces the current side when it is not zero and wider, or lies at least
// the current width further in.
void merge_side(ClipSet& clip, int side, float width, float origin) {
  // Negative zero also compares equal to 0, so a linear fade of no width leaves the side alone
  // too.
  if (width == 0) return;
  float& c = clip.fades[static_cast<std::size_t>(side)];
  float* o = side == 0 ? &clip.origin.x : side == 1 ? &clip.origin.y : side == 2 ? &clip.origin.z : &clip.origin.w;
  // Positive means further in on every side: a larger coordinate at left and top, a smaller one at
  // right and bottom.
  const float inward = side < 2 ? origin - *o : *o - origin;
  // Widths compare by size because a linear ramp has a negative one. At equal widths the candidate
  // wins and moves the origin.
  if (std::fabs(c) <= std::fabs(width) || inward >= std::fabs(c)) {
    c = width;
    *o = origin;
  }
}

double round_to_grid(double v, float device_scale) {
  const double g = 64.0 * device_scale;
  return std::round(v * g) / g;
}

}  // namespace

std::uint64_t EdgeSpec::word() const {
  // The 1 is widened before the shift, since these bits lie beyond a 32-bit integer.
  const auto flag = [](bool on, int bit) { return on ? std::uint64_t{1} << bit : 0; };
  return std::uint64_t{std::bit_cast<std::uint32_t>(distance)} | flag(grow, 32) | flag(linear, 40) |
         flag(sticky_header, 48) | flag(far_edges_only, 56);
}

void add_child_edges(ClipSet& clip, const ChildClipInputs& in) {
  const bool scrolls = in.container.has_value();
  if (!scrolls && !in.declared) return;
  clip.rect = intersect(clip.rect, in.box);
  const Fades4 declared = in.declared.value_or(Fades4{});
  std::array<float, 4> width{};
  std::array<float, 4> origin{in.box.x, in.box.y, in.box.z, in.box.w};
  for (std::size_t i = 0; i < 4; ++i) width[i] = declared[i] * in.scale;
  if (in.scroll && scrolls && in.container->size > 0) {
    const ScrollPosition& s = *in.scroll;
    const ContainerFades& c = *in.container;
    const double y = s.pinned_y.value_or(s.offset_y);
    const double top = y + s.adjust_y;
    // A pinned container sits at its end, so nothing remains below it and max_y is not consulted.
    const double bottom = s.pinned_y ? 0.0 : s.max_y - top;
    const double left = s.offset_x;
    const double right = s.max_x - left;
    const float ep = c.size * in.scale;
    struct Edge {
      std::size_t side;
      double distance;
      float sign;
      bool vertical;
      bool near;
    };
    const Edge edges[] = {{1, top, -1, true, true},
                          {3, bottom, 1, true, false},
                          {0, left, -1, false, true},
                          {2, right, 1, false, false}};
    for (const Edge& e : edges) {
      if (e.vertical ? c.axes == el::ScrollAxes::Horizontal : c.axes == el::ScrollAxes::Vertical) continue;
      if (c.spec.far_edges_only && e.near) continue;
      // Overwrites the declared width even when the result is 0, so a declared top fade does not
      // show while the container is at its top.
      const auto [w, k] = text::paint::fade_alpha(c.spec.word(), ep, e.distance, in.scale);
      width[e.side] = w;
      // Moves the origin outward by the share k of the width; the absolute value keeps that
      // direction for linear ramps.
      origin[e.side] += e.sign * std::fabs(w) * k;
    }
  }
  for (int side = 0; side < 4; ++side) {
    merge_side(clip, side, width[static_cast<std::size_t>(side)], origin[static_cast<std::size_t>(side)]);
  }
}

void add_growth_reveal(ClipSet& clip, const Vec4& box, float reveal, bool pushes, float device_scale) {
  // Written as a negation so that NaN returns here as well. A reveal of 0 passes: it clips the row
  // but adds no fade.
  if (!(reveal >= 0)) return;
  clip.rect.w = nan_min(clip.rect.w, box.w);
  if (pushes) clip.rect.y = nan_max(clip.rect.y, box.y);
  merge_side(clip, 3, reveal * device_scale, box.w);
}

ScrollShift scroll_shift(const ScrollPosition& s, bool vertical, bool horizontal, float device_scale) {
  ScrollShift out;
  if (vertical) {
    const double y = s.pinned_y.value_or(s.offset_y);
    out.dy = static_cast<float>(round_to_grid(y + s.adjust_y, device_scale));
  }
  if (horizontal) out.dx = static_cast<float>(round_to_grid(s.offset_x, device_scale));
  return out;
}

}  // namespace kelp::paint::build
