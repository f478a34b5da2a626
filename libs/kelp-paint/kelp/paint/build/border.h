#pragma once
// The border of a node's box: width snapped to whole device pixels, colour, a distinct
// bottom colour (which makes the box a kind-4 gradient border) and per-side widths.

#include <array>
#include <optional>

#include "kelp/commit/flat_list.h"
#include "kelp/draw/instance.h"
#include "kelp/el/color.h"
#include "kelp_motion/scene/scene.h"

namespace kelp::paint::build {

using draw::Vec4;

// Whole device pixels, at least one, with a tolerance of 1/64 px; 0, infinities and NaN
// stay; then times the node scale.
float snap_width(float points, float device_scale, float node_scale);

struct Border {
  float width = 0;  // device pixels
  Vec4 colour;      // instance colour, paint opacity applied
  float kind = 0;   // 0, or 4 with a bottom colour
  Vec4 uv;          // the bottom colour, or the per-side widths (top, right, bottom, left)
  std::array<float, 4> sides{};  // for the inner rect of inset shadows
  bool visible = false;
  bool bottom_colour = false;
  bool per_side = false;
};

struct BorderInputs {
  float width_points = 0;
  el::Color colour;
  std::optional<el::Color> bottom_colour;  // declared
  bool per_side = false;
  std::array<float, 4> side_widths{};  // points: top, right, bottom, left
  float device_scale = 1;
  float node_scale = 1;
  float paint_opacity = 1;
  bool srgb_blend = false;
};

Border border_of(const kelp_motion::Scene& scene, kelp_motion::NodeId id, const BorderInputs& in);

}  // namespace kelp::paint::build
