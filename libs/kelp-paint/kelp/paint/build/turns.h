#pragma once
// Turned nodes in the walk: a node turned about its pivot opens a layer of its own,
// which every descendant is painted in; the nodes inside keep a record of their
// unturned box and clip for hit testing.

#include <cstdint>
#include <optional>
#include <vector>

#include "kelp/paint/build/paint_state.h"
#include "kelp/paint/build/scope_stack.h"
#include "kelp/runtime/reads/turn.h"

namespace kelp::paint::build {

// A node inside a turned layer: its box in the layer's unturned space (points,
// x0, y0, x1, y1) and the clip its descendants lie in (device pixels).
struct TurnedHit {
  Vec4 rect{0, 0, 0, 0};
  Vec4 clip = draw::CLIP_UNBOUNDED;
  bool operator==(const TurnedHit&) const = default;
};

struct TurnTables {
  std::vector<runtime::TurnedLayer> layers;  // turn layer id k is entry k - 1
  std::vector<TurnedHit> hits;                // empty, or one record per node
  std::vector<runtime::turn::LayerOwner> owners;  // scratch of one opening
  void clear() {
    layers.clear();
    hits.clear();
  }
};

struct TurnInputs {
  std::size_t owner = 0;
  Vec4 snapped;            // x0, y0, x1, y1, device pixels
  Vec4 device_rect;        // x0, y0, x1, y1
  float rotation = 0;      // radians, as resolved
  std::array<float, 2> pivot{};  // device pixels
  bool flying = false;
};

struct TurnOutcome {
  std::uint32_t turn_ref = 0;  // the layer the node is painted in, 0 = none
  Vec4 bounds;                 // the device rectangle as the window sees it
  std::optional<Vec4> layer_clip;  // the clip of the turned layer the node is in
  bool turned = false;             // the node turns itself
};

// Finds the node's turn layer (appending its own when it is turned), opens the turned
// layer's scope and hands the clip state over to it.
TurnOutcome turn_node(Stream& out, LayerScopeStack& stack, TurnTables& turns, PaintState& st, const TurnInputs& in);

// A rectangle in window points given in the unturned space of turn layer `layer` (0:
// none), as the window sees it: the bounds of its turned corners, within the layer's clip.
Vec4 turned_bounds(const TurnTables& turns, std::uint32_t layer, const Vec4& rect, float device_scale);

// The node's record in the turned-hit table, sized to `node_count` when first needed.
void record_turned_hit(TurnTables& turns, std::size_t node_count, std::size_t index, const TurnedHit& hit);

}  // namespace kelp::paint::build
