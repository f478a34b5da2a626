#pragma once
// A node's motion mask: insets that narrow the clip of its own drawing and soft edges
// along the narrowed sides (a reveal or wipe running on the node).

#include "kelp/paint/build/clip_math.h"

namespace kelp::paint::build {

struct MotionMask {
  Fades4 insets{};  // left, top, right, bottom, points
  Fades4 fades{};   // the same order; negative: a linear ramp
};

// Narrows `clip` to the snapped rectangle (x0, y0, x1, y1) less the insets at
// `scale` device pixels per point, and takes a mask edge's fade where it is wider than
// the inherited one or lies at least the inherited width further in.
void apply_motion_mask(ClipSet& clip, const MotionMask& mask, const Vec4& snapped, float scale);

}  // namespace kelp::paint::build
