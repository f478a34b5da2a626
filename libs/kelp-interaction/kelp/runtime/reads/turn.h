#pragma once
// Turned layers: an element turned about a pivot is painted with its subtree into a
// layer of its own; every node painted inside keeps the layer, so that hit testing,
// clipping and the tooling map between the layer's space and the window. Device pixels.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "kelp/draw/instance.h"

namespace kelp::runtime {

// x' = a x + b y + tx, y' = c x + d y + ty: from the layer's space to the window.
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  bool operator==(const Affine&) const = default;
};

struct TurnedLayer {
  draw::Vec4 rect;                           // x, y, width, height of the turned element
  draw::Vec4 clip = draw::CLIP_UNBOUNDED;  // x0, y0, x1, y1 in force for the layer, window space
  Affine transform;
  float pivot_x = 0, pivot_y = 0;
  float angle = 0;  // the element's own turn, radians
};

namespace turn {

// Paint turns an element only for a finite turn above this magnitude.
inline constexpr float kMinAngle = 0.000001f;
bool is_turned(float angle);

struct TurnParams {
  draw::Vec4 rect;  // x, y, width, height
  float pivot_x = 0, pivot_y = 0;
  draw::Vec4 clip = draw::CLIP_UNBOUNDED;
};

struct TurnedRect {
  std::optional<TurnedLayer> layer;  // the layer the element is painted in
  std::uint32_t index = 0;          // the new current layer, counted from 1
};

// For a turned element: its layer record, composed with the layer it sits in, appended
// to `layers`. Otherwise the current layer's record, and nothing appended.
TurnedRect turned_rect(std::vector<TurnedLayer>& layers, std::uint32_t current, bool turned, const TurnParams& params,
                       float angle);

// The clip state of paint that opening a turned layer hands over to the layer's
// composite and resets: what is painted inside the layer starts unclipped.
struct CornerClip {
  draw::Vec4 rect;            // x0, y0, x1, y1
  std::array<float, 4> radii{};  // top-left, top-right, bottom-right, bottom-left
};
struct ClipState {
  draw::Vec4 clip = draw::CLIP_UNBOUNDED;
  std::array<float, 4> fade_widths{};  // left, top, right, bottom
  draw::Vec4 fade_rect = draw::CLIP_UNBOUNDED;
  std::optional<CornerClip> corner;  // a pending clip with rounded corners
};

// Which node, and which scope of the caller, an appended composite belongs to.
struct LayerOwner {
  std::uint32_t node = 0;
  std::uint32_t instance = 0;  // index in the instance list
  std::uint32_t scope = 0;
  bool operator==(const LayerOwner&) const = default;
};

struct Turn {
  float angle = 0;
  float pivot_x = 0, pivot_y = 0;
};

// Appends the composite that opens the turned layer of `node` (preceded by an unturned
// one when a pending corner clip reaches outside the current clip) and resets `clip`.
void paint_turned(std::vector<draw::Instance>& instances, std::vector<LayerOwner>& owners, std::uint32_t node,
                  std::uint32_t scope, const draw::Vec4& rect, const Turn& turn, ClipState& clip);

// The map of a turn by `angle` about the pivot.
Affine rotation_about(float angle, float pivot_x, float pivot_y);
// `outer` after `inner`.
Affine compose(const Affine& outer, const Affine& inner);
// The bounding box of `rect`'s corners mapped by `m`.
draw::Vec4 map_bounds(const Affine& m, const draw::Vec4& rect);
// x0 and y0 the larger, x1 and y1 the smaller; a NaN edge of `inner` yields `outer`'s.
draw::Vec4 intersect(const draw::Vec4& outer, const draw::Vec4& inner);

}  // namespace turn

}  // namespace kelp::runtime
