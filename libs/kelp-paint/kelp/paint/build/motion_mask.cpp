/*
 * Cuts a clip down to a node's inset rectangle, then decides side by side whether the mask's soft
 * edge replaces the inherited one. A side's fade and its origin change together or not at all.
 */
#include "kelp/paint/build/motion_mask.h"

#include <algorithm>
#include <cmath>

namespace kelp::paint::build {

namespace {

bool is_zero(const Fades4& v) {
  return std::ranges::all_of(v, [](float x) { return x == 0; });
}

// A NaN clip edge yields the mask's.
float raise(float clip, float edge) { return std::isnan(clip) ? edge : std::fmax(edge, clip); }
float lower(float clip, float edge) { return std::isnan(clip) ? edge : std::fmin(edge, clip); }

}  // namespace

void apply_motion_mask(ClipSet& clip, const MotionMask& mask, const Vec4& snapped, float scale) {
  // An all-zero mask leaves the clip as it is, not even cut to the snapped rectangle.
  if (is_zero(mask.insets) && is_zero(mask.fades)) return;
  const std::array<float, 4> edges{snapped.x + mask.insets[0] * scale, snapped.y + mask.insets[1] * scale,
                                   snapped.z - mask.insets[2] * scale, snapped.w - mask.insets[3] * scale};
  clip.rect = {raise(clip.rect.x, edges[0]), raise(clip.rect.y, edges[1]), lower(clip.rect.z, edges[2]),
               lower(clip.rect.w, edges[3])};
  std::array<float*, 4> origin{&clip.origin.x, &clip.origin.y, &clip.origin.z, &clip.origin.w};
  for (std::size_t i = 0; i < 4; ++i) {
    const float f = mask.fades[i] * scale;
    if (f == 0) continue;
    const float inherited = std::fabs(clip.fades[i]);
    // Left and top edges move inward by growing, right and bottom by shrinking, so the subtraction
    // flips at i = 2. A bottom edge of 66 against an origin of 70 is 4 further in.
    const float inside = i < 2 ? edges[i] - *origin[i] : *origin[i] - edges[i];
    if (std::fabs(f) >= inherited || inside >= inherited) {
      clip.fades[i] = f;
      *origin[i] = edges[i];
    }
  }
}

}  // namespace kelp::paint::build
