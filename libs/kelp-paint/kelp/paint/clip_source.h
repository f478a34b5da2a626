#pragma once
// The clip that every instance a node's content emits carries: a hard clip rectangle and
// four soft-edge widths whose ramps start at the rectangle itself.

#include <array>

#include "kelp/draw/instance.h"

namespace kelp::paint {

struct ClipSource {
  draw::Vec4 clip = draw::CLIP_UNBOUNDED;  // x0, y0, x1, y1
  std::array<float, 4> fade_widths{};          // left, top, right, bottom

  // The fade words, with the clip as both the fade origin and the clip (fade.w is 0).
  draw::UVec4 fade() const { return draw::pack_clip_fade(fade_widths, clip, clip); }
};

}  // namespace kelp::paint
