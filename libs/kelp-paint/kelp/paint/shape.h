#pragma once
// Vector geometry as instances: the fills of a shape's path become filled triangles, its
// strokes stroke segments; big rounded instances are banded by their own inner window.

#include <array>
#include <span>
#include <vector>

#include "kelp/el/shape.h"
#include "kelp/paint/clip_source.h"
#include "kelp/draw/instance.h"

namespace kelp::paint::shape {

struct Placement {
  float origin_x = 0, origin_y = 0;  // a path point p lands at p × scale + origin
  float scale_x = 1, scale_y = 1;
};

// Appends the instances of `items` (fills as kind 6, strokes as kind 5) in item order.
// `stroke_scale` multiplies stroke widths; colours are prepared for the target with
// `opacity`, and items left with alpha at most 0.0005 are skipped.
void push_shape(std::vector<draw::Instance>& out, std::span<const el::ShapeItem> items, const Placement& at,
                bool encode_srgb, const ClipSource& clip, float stroke_scale, float opacity);

// Appends `instance` banded by the inner window that its corners, border and softness
// leave (see bands::push_banded).
void push_rounded(std::vector<draw::Instance>& out, const draw::Instance& instance);

// How far a corner of radius r reaches along its edges: a continuous corner (negative
// radius) reaches about 1.53 times its nominal radius.
float corner_reach(float r);

}  // namespace kelp::paint::shape
