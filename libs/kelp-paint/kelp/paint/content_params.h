#pragma once
// What the display-list builder has worked out for one node before its content is
// painted: boxes, scale, opacity and clip. Geometry in device pixels unless noted.

#include <array>
#include <cstdint>

#include "kelp/paint/clip_source.h"
#include "kelp/paint/scale_motion.h"

namespace kelp::paint {

struct Corners {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
};

struct ContentParams {
  bool turn_present = false;
  float turn = 0;  // loop turn in radians
  bool box_scaled = false;
  float box_scale = 1;
  std::array<float, 2> box_offset{};  // points
  bool caret_visible = false;
  std::array<float, 4> caret_rect{};  // x, y, width, height
  Corners content_box;                // after pixel snapping
  Corners sizing_box;                 // before pixel snapping
  std::array<float, 2> layout_size{};  // points
  std::array<float, 4> radii{};
  float scale = 1;
  float opacity = 1;
  float draw_fraction = 1;
  ClipSource clip;
  // Where the drawing can be seen (device pixels, x0, y0, x1, y1): text lines outside it
  // need no instances.
  draw::Vec4 visible = draw::CLIP_UNBOUNDED;
  float tint_blend = 0;
  float raster_scale = 1;
  bool snap_text = false;
  ScaleMotion scale_mode = ScaleMotion::still;
};

}  // namespace kelp::paint
