#pragma once
// The zigzag line under marked ranges of an editable text: one-pixel columns, each a
// square-cornered rect instance, whose tops follow a triangle wave.

#include <cstdint>
#include <vector>

#include "kelp/paint/clip_source.h"
#include "kelp/draw/instance.h"

namespace kelp::paint {

struct ZigzagStrip {
  float step = 1;      // the wave's unit in device pixels
  float x0 = 0;        // left edge, a whole pixel
  float y0 = 0;        // top of the wave's lowest offset
  float height = 1;    // height of every column
  draw::Vec4 color;  // premultiplied
  ClipSource clip;
};

// Appends the columns [first, end) of one strip, left to right.
void zigzag_columns(std::vector<draw::Instance>& out, const ZigzagStrip& strip, std::uint32_t first,
                    std::uint32_t end);

}  // namespace kelp::paint
