#pragma once
// Wake-ups asked for by the loops of the visible nodes: a loop that moves in steps
// needs a frame at its next step, a loop that waits for its start a frame then, and any
// other running loop frames continuously.

#include <array>
#include <optional>

#include "kelp/paint/sequences/sequence_table.h"
#include "kelp/draw/instance.h"
#include "kelp/runtime/reads/turn.h"

namespace kelp::paint::sequences {

struct WakeAt {
  double running = 0;  // host clock
  double motion = 0;   // motion clock
  bool operator==(const WakeAt&) const = default;
};

// What the loops of one frame ask of the frame driver.
struct SequenceWakes {
  std::optional<WakeAt> next;     // the earliest wake-up
  bool running = false;           // frames are needed continuously
  std::optional<float> min_step;  // the shortest step interval, seconds
  void clear() { *this = {}; }
};

// Where a node lies for the wake-up test, device pixels, rectangles as (x0, y0, x1, y1).
struct WakeReach {
  draw::Vec4 rect;        // the snapped rectangle without the node's offset motion
  draw::Vec4 clip;        // the node's own clip
  draw::Vec4 child_clip;  // the clip its parent hands its children
  const runtime::TurnedLayer* turn = nullptr;  // the turned layer the node is painted in
  float reach = 0;          // blur and effect reach
  std::array<float, 2> viewport{};
};

// Whether the node can be seen closely enough that its loop may ask for frames.
bool within_wake_reach(const WakeReach& r);

// Whether a node at `group_opacity` is opaque enough for its loop to matter (1/255).
bool opaque_enough(float group_opacity);

// Adds what `s` asks for at the node's clock time: `min_step`, `next` and `running`
// only ever move towards more frames.
void add_wakes(const NodeSequence& s, const SequenceClock& clock, SequenceWakes& out);

}  // namespace kelp::paint::sequences
