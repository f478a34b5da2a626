#pragma once
// How a node's rectangle lands on device pixels. A still, unscaled node is snapped
// plainly against its parent's snapping record; a node with a scale of its own (or an
// anchored node that is moved or scaled) opens a snap layer, whose movement the
// pixel-snap state follows from frame to frame; a scaled node, or one that its motion
// has moved from where it comes to rest, is snapped by the pixel-snap state with the
// distance from its resting place as its tails.

#include <array>
#include <cstdint>
#include <optional>

#include "kelp/paint/build/clip_math.h"
#include "kelp/paint/build/geometry.h"
#include "kelp/paint/pixel_snap.h"
#include "kelp_motion/store/store.h"

namespace kelp::paint::build {

// A snap layer a node opens or sits in: its 1-based record of this frame (0 = none) and
// how nearly the layer's rectangle sits on its layout rectangle (0 for an inherited one).
struct SnapLayer {
  std::uint32_t index = 0;
  float strength = 0;
};

struct NodeSnapInputs {
  std::uint64_t node = 0;
  Vec4 device_rect;              // x0, y0, x1, y1, device pixels on the 1/64 grid
  Vec4 layout_rect;              // x0, y0, x1, y1, points, translated and unscaled
  std::array<float, 4> scene_rect{};  // the scene's resolved x, y, width, height, points
  std::array<float, 2> shift{};  // the layout shift, points
  float device_scale = 1;
  float total_scale = 1;
  bool own_scale = false;
  bool identity = true;  // unscaled, with equal zoom origins
  bool anchored = false;
  bool snappable = false;
  bool in_view = false;
  bool immediate = false;  // a layer the node opens settles at once
  bool grows = false;      // a growth row sets the node's height
  // Where the node comes to rest while its motion has moved it elsewhere (points).
  std::optional<kelp_motion::Rect> changed_rect;
  std::uint32_t inherited_layer = 0;
  // The inherited snapping record, read where the parent keeps it; none: no record.
  const pixel_snap::SnapFrame* parent = nullptr;
  std::size_t position = 0;  // the node's flat position, whose plain snap the memo keeps
};

struct NodeSnap {
  Vec4 rect;                        // the snapped rectangle, device pixels
  bool snap_word = false;           // a snapping record is handed on
  pixel_snap::SnapFrame reference;  // the record the children snap against
  bool snap_flag = false;           // snapped by the pixel-snap state, not plainly
  SnapLayer layer;
  // The snap read and wrote nothing of the pixel-snap state but, with `forgot`, dropped
  // the node's own history: the same inputs give the same snap again.
  bool stateless = false;
  bool forgot = false;
};

// The node's layout rectangle on the 1/64 device-pixel grid, in device pixels.
Vec4 layout_on_grid(const Vec4& layout_rect, float device_scale);

// The layer a snappable node opens when it has a scale of its own, or is anchored and
// moved or scaled; else the inherited one with strength 0.
SnapLayer snap_layer_of(pixel_snap::PixelSnap& state, const NodeSnapInputs& in);

// The distance from the node's resting place to where its motion has it, per edge in
// device pixels, with the resting rectangle as container; absent without a changed
// rectangle or for an anchored node.
pixel_snap::SnapDisplacement tails_of(const NodeSnapInputs& in);

// An unscaled node in view without motion to rest from is snapped plainly, through the
// memo's entry at its position.
NodeSnap snap_node(pixel_snap::PixelSnap& state, PlainSnapMemo& memo, const NodeSnapInputs& in);

}  // namespace kelp::paint::build
