#pragma once
// Flying nodes: a keyed element travelling from a recorded offset to its place. It is
// painted outside every open layer scope, from a fresh paint state with its own clip,
// and its translation follows the progress of its travel.

#include <array>
#include <cstdint>
#include <optional>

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

}  // namespace kelp::paint::build
