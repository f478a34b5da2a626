#pragma once
// Anchored placement at paint time: a node anchored to an earlier element by key is moved
// (and zoomed with the anchor's ancestors) so that its box lands beside the anchor,
// flipped and kept inside the window by the layout library's placement rule.

#include <array>
#include <cstddef>
#include <span>

#include "kelp/commit/flat_list.h"
#include "kelp/paint/build/paint_state.h"
#include "kelp_motion/scene/scene.h"

namespace kelp::paint::build {

struct DrawnRect {
  float x = 0, y = 0, w = 0, h = 0;  // points
  bool operator==(const DrawnRect&) const = default;
};

struct AnchorInputs {
  std::span<const commit::FlatNode> nodes;
  std::span<const DrawnRect> drawn;           // this frame's drawn rectangles
  std::span<const PaintState> states;          // this frame's stored paint states
  std::size_t index = 0;
  std::array<float, 4> scene_rect{};  // x, y, width, height of the node as shown
  std::array<float, 2> window{};      // width, height in points
  const kelp_motion::Scene* scene = nullptr;  // the animated scales of the anchor's ancestors
};

// Moves the node's working state; false (nothing changed) when the node is not anchored
// or its anchor is not found before it.
bool place_anchored(const AnchorInputs& in, PaintState& st);

}  // namespace kelp::paint::build
