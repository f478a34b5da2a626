#pragma once
// Turned layers: an element turned about a pivot is painted with its subtree into a
// layer of its own; every node painted inside keeps the layer, so that hit testing,
// clipping and the tooling map between the layer's space and the window. Device pixels.

#include <cstdint>
#include <optional>
#include <vector>

#include "kelp/render/instance.h"

namespace kelp::runtime {

// x' = a x + b y + tx, y' = c x + d y + ty: from the layer's space to the window.
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  bool operator==(const Affine&) const = default;
};

struct TurnedLayer {
  render::Vec4 rect;                           // x, y, width, height of the turned element
  render::Vec4 clip = render::CLIP_UNBOUNDED;  // x0, y0, x1, y1 in force for the layer, window space
  Affine transform;
  float pivot_x = 0, pivot_y = 0;
  float angle = 0;  // the element's own turn, radians
};

namespace turn {

// Paint turns an element only for a finite turn above this magnitude.
inline constexpr float kMinAngle = 0.000001f;
bool is_turned(float angle);

struct TurnParams {
  render::Vec4 rect;  // x, y, width, height
  float pivot_x = 0, pivot_y = 0;
  render::Vec4 clip = render::CLIP_UNBOUNDED;
};

struct TurnedRect {
  std::optional<TurnedLayer> layer;  // the layer the element is painted in
  std::uint32_t index = 0;          // the new current layer, counted from 1
};

// For a turned element: its layer record, composed with the layer it sits in, appended
// to `layers`. Otherwise the current layer's record, and nothing appended.
TurnedRect turned_rect(std::vector<TurnedLayer>& layers, std::uint32_t current, bool turned, const TurnParams& params,
                       float angle);

// The map of a turn by `angle` about the pivot.
Affine rotation_about(float angle, float pivot_x, float pivot_y);
// `outer` after `inner`.
Affine compose(const Affine& outer, const Affine& inner);
// The bounding box of `rect`'s corners mapped by `m`.
render::Vec4 map_bounds(const Affine& m, const render::Vec4& rect);
// x0 and y0 the larger, x1 and y1 the smaller; a NaN edge of `inner` yields `outer`'s.
render::Vec4 intersect(const render::Vec4& outer, const render::Vec4& inner);

}  // namespace turn

}  // namespace kelp::runtime
