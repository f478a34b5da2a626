#pragma once
// What the last paint left per flat node, read between frames by element queries, hit
// testing and layout reads.

#include <cstdint>

#include "kelp/draw/instance.h"

namespace kelp::runtime {

struct PaintEntry {
  float opacity = 1;  // the node's opacity times its ancestors'
  float scale = 1;    // the product of the scalings that apply to the node
  draw::Vec4 clip = draw::CLIP_UNBOUNDED;  // x0, y0, x1, y1 in its layer's space
  std::uint32_t layer = 0;                     // turned layer, counted from 1; 0: none
};

}  // namespace kelp::runtime
