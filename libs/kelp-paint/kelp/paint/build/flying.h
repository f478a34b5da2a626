#pragma once
// Flying nodes: a keyed element travelling from a recorded offset to its place. It is
// painted outside every open layer scope, from a fresh paint state with its own clip,
// and its translation follows the progress of its travel.

#include <array>
#include <cstdint>
#include <optional>

#include "kelp/paint/build/geometry.h"
#include "kelp/paint/build/paint_state.h"
#include "kelp/runtime/motion/flight_record.h"

namespace kelp::paint::build {

// The commit starts a landing's record; the build samples it once per painted frame.
using FlightRecord = runtime::motion::FlightRecord;

struct FlightInputs {
  FlightRecord* record = nullptr;  // none: the node flies without a record
  bool unclipped = false;          // marked to fly without any clip
  std::optional<Vec4> parent_turn_clip;  // the parent's clip through its turn layer, when turned
  std::optional<std::array<float, 2>> travel;  // the travel progress per axis
  double time = 0;                 // motion clock
  std::uint64_t generation = 0;    // commit generation
};

// Turns the node's working state into the fresh state of a flying node and moves it
// along its travel; samples the record's velocity.
void fly(PaintState& st, const FlightInputs& in);

// What a node fitted to its travelling box (one flying without a landing record) hands
// its children.
struct FittedHandOff {
  TravelFit fit;
  std::array<float, 2> painted_corner{};  // points, before snapping
  std::array<float, 2> scene_position{};  // points
  float scroll_y = 0;                     // the node's own vertical scroll shift, points
  Vec4 snapped;                           // the node's box, device pixels
  ClipSet parent_child_clip;              // the clip the node's parent gave its children
};

// The children are drawn at the fit scale about the node's painted corner, moved by the
// fit offset and clipped to the node's box; a flying descendant takes back the move and
// keeps the clip the travel began under.
void hand_fit_to_children(PaintState& st, const FittedHandOff& in);

}  // namespace kelp::paint::build
