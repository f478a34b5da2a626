/*
 * Places a box beside an anchor rectangle and works out how much room it has when neither side
 * fits. Both calculations use a main axis leading away from the anchor and a cross axis along its
 * edge. They share the gap and the window inset but no state.
 */
#include "kelp_layout/anchor/place.h"

#include <algorithm>
#include <cmath>

#include "base/fatal.h"

namespace kelp_layout::anchor {

Point place(const AnchorSpec& spec, const Rect& a, float w, float h, float bw, float bh) {
  const bool vertical = spec.side == kTop || spec.side == kBottom;
  const float g = spec.gap;
  const float near = vertical ? a.x0 : a.y0;
  const float far = vertical ? a.x1 : a.y1;
  const float size = vertical ? w : h;
  const float bound = vertical ? bw : bh;

  float cross;
  switch (spec.align) {
    case kCenter: cross = (near + far - size) * 0.5f; break;
    case kEnd: cross = far - size; break;
    default: cross = near; break;
  }
  float main;
  // A flip happens only when the opposite side fits completely; otherwise the requested side
  // stays, even if the box overflows there.
  switch (spec.side) {
    case kTop:
      main = a.y0 - h - g;
      if (main < kInset && a.y1 + g + h <= bh - kInset) main = a.y1 + g;
      break;
    case kLeft:
      main = a.x0 - w - g;
      if (main < kInset && a.x1 + g + w <= bw - kInset) main = a.x1 + g;
      break;
    case kRight:
      main = a.x1 + g;
      if (main + w > bw - kInset && a.x0 - w - g >= kInset) main = a.x0 - w - g;
      break;
    default:
      main = a.y1 + g;
      if (main + h > bh - kInset && a.y0 - h - g >= kInset) main = a.y0 - h - g;
      break;
  }
  if (spec.align == kEnd && cross < kInset && near + size <= bound - kInset) cross = near;
  else if (spec.align == kStart && cross + size > bound - kInset && far - size >= kInset) cross = far - size;

  float upper = bound - size - kInset;
  // std::clamp needs a lower bound that is not above the upper one. A box 500 wide in a window of
  // 400 gives -108 here, so the limit becomes 8.
  if (!(upper >= kInset)) upper = kInset;  // a NaN limit counts as the inset
  cross = std::clamp(cross, kInset, upper);
  // Only the near edge is enforced, so a box too long for its side may run past the far edge.
  if (main < kInset) main = kInset;
  if (spec.snap) {
    cross = std::floor(cross + 0.5f);
    main = std::floor(main + 0.5f);
  }
  return vertical ? Point{cross, main} : Point{main, cross};
}

std::optional<float> fit_limit(const AnchorSpec& spec, const Rect& a, float w, float h, float scale, float bw,
                               float bh) {
  scale = std::max(scale, 0.001f);
  const float g = scale != 1.0f ? spec.gap * scale : spec.gap;
  const bool vertical = spec.side == kTop || spec.side == kBottom;
  const float extent = vertical ? bh : bw;
  const float start = vertical ? a.y0 : a.x0;
  const float end = vertical ? a.y1 : a.x1;
  const float size = (vertical ? h : w) * scale;
  const float after = extent - kInset - (end + g);
  const float before = start - g - kInset;
  if (size <= after || size <= before) return std::nullopt;
  // The result is in unscaled units: at scale 2, room of 164 gives floor(163.5) / 2 = 81.5.
  // Negative room gives 0.
  return std::max(std::floor(std::max(after, before) - 0.5f), 0.0f) / scale;
}

}  // namespace kelp_layout::anchor
