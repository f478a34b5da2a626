#pragma once
// The gradient fills of a node's box: a vertical two-colour gradient (one kind-4
// instance) and a stop gradient along an angled line or outward from a centre (one
// kind-11 instance per span between neighbouring stops).

#include <array>
#include <optional>
#include <vector>

#include "kelp/el/paint.h"
#include "kelp/draw/instance.h"

namespace kelp::paint::build {

using draw::Instance;
using draw::Vec4;

struct GradientBox {
  Vec4 rect;                             // x, y, width, height, device pixels
  std::array<float, 4> signed_radii{};   // negative for continuous corners
  float paint_opacity = 1;
  float geometry_scale = 1;  // device scale × node scale
  bool srgb_blend = false;
  Vec4 fill;               // the fill as an instance colour at factor 1
  float fill_alpha = 0;    // the fill's own alpha
  Vec4 clip = draw::CLIP_UNBOUNDED;
  std::array<float, 4> fades{};
};

// Whether the vertical gradient carries the fill (the box then appends no fill).
bool gradient_merges_fill(bool has_vertical, float paint_opacity, float fill_alpha);

// Appends the kind-4 instance of a vertical gradient (colours as animated), when either
// colour stays visible; `has_vertical` is whether the element stores one.
void push_vertical_gradient(std::vector<Instance>& out, const GradientBox& box, const el::Color& top,
                            const el::Color& bottom, bool has_vertical);

// Appends the stop segments; `colours` holds each stop's colour as animated.
void push_stop_gradient(std::vector<Instance>& out, const GradientBox& box, const el::Gradient& gradient,
                        const std::vector<el::Color>& colours);

// The window (x0, y0, x1, y1, relative to the box) a radial segment paints inside, after
// widening it around rounded corners of allowance `r`; none when it is empty.
std::optional<Vec4> radial_window(float cx, float cy, float rx, float ry, float t1, float w, float h, float r);

}  // namespace kelp::paint::build
