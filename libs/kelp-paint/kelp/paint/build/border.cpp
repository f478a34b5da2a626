#include "kelp/paint/build/border.h"

#include <cmath>

#include "kelp/el/motion_prop.h"
#include "kelp/paint/build/clip_math.h"
#include "kelp/paint/build/colours.h"

namespace kelp::paint::build {

float snap_width(float points, float device_scale, float node_scale) {
  float x = points * device_scale;
  if (x != 0 && std::isfinite(x)) x = std::copysign(nan_max(std::floor(std::fabs(x) + 0.015625f), 1.0f), x);
  return x * node_scale;
}

Border border_of(const kelp_motion::Scene& scene, kelp_motion::NodeId id, const BorderInputs& in) {
  Border b;
  b.width = snap_width(in.width_points, in.device_scale, in.node_scale);
  const bool has_width = b.width > 0;
  if (has_width) {
    const el::Color colour = animated_colour(scene, id, el::prop_id(el::MotionProp::border_colour), in.colour);
    b.colour = instance_colour(colour, in.srgb_blend, in.paint_opacity);
  }
  const kelp_motion::PropId bottom_colour_prop = el::prop_id(el::MotionProp::bottom_border_colour);
  // The store is asked about a bottom colour track only when a drawn border has no
  // bottom colour of its own: most painted nodes have no border, and each ask is a probe.
  float bottom_alpha = 0;
  if (has_width && (in.bottom_colour || has_live_track(scene, id, bottom_colour_prop))) {
    const el::Color start = in.bottom_colour.value_or(in.colour);
    const el::Color c = animated_colour(scene, id, bottom_colour_prop, start);
    const Vec4 bottom = instance_colour(c, in.srgb_blend, in.paint_opacity);
    if (in.bottom_colour || !(bottom == b.colour)) {
      b.kind = 4;
      b.uv = bottom;
      b.bottom_colour = true;
      bottom_alpha = bottom.w;
    }
  }
  b.sides = {b.width, b.width, b.width, b.width};
  if (has_width && in.per_side) {
    for (std::size_t i = 0; i < 4; ++i) b.sides[i] = snap_width(in.side_widths[i], in.device_scale, in.node_scale);
    b.per_side = true;
    if (!b.bottom_colour) b.uv = {b.sides[0], b.sides[1], b.sides[2], b.sides[3]};
  }
  // A NaN bottom alpha leaves the border's own alpha to decide.
  const float alpha = std::isnan(bottom_alpha) ? b.colour.w : nan_max(b.colour.w, bottom_alpha);
  b.visible = alpha > 0.0005f;
  return b;
}

}  // namespace kelp::paint::build
