#pragma once
// What a painted node hands down to its descendants. Every child starts from a copy of
// its parent's record as stored in the same build; a root, and the child of a node that
// was not painted, starts from the defaults.

#include <array>
#include <cstdint>
#include <optional>

#include "kelp/paint/build/clip_math.h"
#include "kelp/paint/pixel_snap.h"
#include "kelp/paint/scale_motion.h"

namespace kelp::paint::build {

struct PaintState {
  std::optional<RoundedClip> pending_rounded_clip;  // in force, not yet baked into a layer
  std::optional<ClipSet> flight_clip;
  // The snapping record the children are snapped against: quantised and snapped
  // edges, a second such pair, and the four tail ratios; absent when not `present`.
  pixel_snap::SnapFrame snap_reference;
  std::array<float, 2> layout_shift{};  // points
  std::uint32_t snap_layer = 0;         // 1-based snap-layer record of this frame; 0 = none
  bool no_snap = false;
  float opacity = 1;        // the inherited opacity
  float goal_opacity = 1;   // the same once the running fades settle
  float layer_opacity = 1;  // the part of it that no open layer applies
  ClipSet child_clip;       // the whole clip the descendants lie in
  ClipSet clip;             // the part the node still applies to its own drawing
  float zoom = 1;
  std::array<float, 4> zoom_origins{};  // pre x, pre y, post x, post y
  float blur = 0;                       // accumulated, points
  std::array<float, 2> translation{};   // x, y in points
  std::array<float, 2> travel_delta{};
  std::uint32_t spring_node = 0;
  float group_hover = 0;
  std::array<float, 2> base_origin_pre{};
  float base_zoom = 1;
  std::array<float, 2> base_origin_post{};
  std::uint32_t turn_layer = 0;  // 1-based; 0 = none
  bool in_cached_layer = false;
  bool culled = false;
  ScaleMotion scale_mode = ScaleMotion::still;
};

}  // namespace kelp::paint::build
