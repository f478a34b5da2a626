#pragma once
// The instances of a node's box: outer shadows, the fill, the border (a combined box
// instance, or a ring split into bands around its empty interior) and the state
// overlay, in their fixed order.

#include <array>
#include <functional>
#include <vector>

#include "kelp/el/paint.h"
#include "kelp/paint/build/border.h"
#include "kelp/paint/build/colours.h"
#include "kelp/draw/instance.h"

namespace kelp::paint::build {

using draw::Instance;

// The box casting shadows and carrying the fill, the same for all parts of one node.
struct BoxRecord {
  bool hole = false;
  float hole_radius = 0;  // device pixels, negative for continuous corners
  Vec4 rect;              // x, y, width, height in device pixels
  std::array<float, 4> radii{};         // not negative
  std::array<float, 4> signed_radii{};  // negated for continuous corners
  float geometry_scale = 1;             // device scale × node scale
  float device_scale = 1;
  float paint_opacity = 1;
  Vec4 clip = draw::CLIP_UNBOUNDED;
  std::array<float, 4> fades{};
  bool srgb_blend = false;
  bool solid = false;
};

// The fade words every box part carries: its clip as both origin and hard edge.
draw::UVec4 box_fade(const BoxRecord& box);

// The corner radii a node shows, in points: each corner the scene animates, or the
// declared one where the scene holds 0.
std::array<float, 4> shown_radii(const std::array<float, 4>& animated, const el::Radii& declared);

// Appends one outer shadow of the box, its large solid shadows split into bands.
void paint_shadow(std::vector<Instance>& out, const el::BoxShadow& shadow, const el::Color& colour,
                  const BoxRecord& box);

// Appends the box's fill, border and overlay. With `defer_border` (inset shadows
// follow) the ring is left for `push_deferred_ring`.
struct BoxParts {
  BoxColours colours;
  Border border;
  bool has_gradient = false;  // a vertical gradient, which carries a translucent node's opaque fill
  bool defer_border = false;
  // Appends what lies between the fill and an overlay drawn apart (gradients, video).
  const std::function<void()>* between = nullptr;
};
void push_box(std::vector<Instance>& out, const BoxRecord& box, const BoxParts& parts);
void push_deferred_ring(std::vector<Instance>& out, const BoxRecord& box, const Border& border);

}  // namespace kelp::paint::build
