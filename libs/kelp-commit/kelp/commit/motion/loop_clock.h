#pragma once
// Per-node clock rates: a node's rate multiplies its parent's, and when a node
// changes clocks its timed text and loop move with it so nothing jumps.

#include <span>
#include <unordered_map>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp_motion/looping.h"
#include "kelp_motion/scene/scene.h"

namespace kelp::commit::motion {

// A per-word text motion entry; paint reads its start on the node's clock.
struct TimedTextEntry {
  double start = 0.0;
};
using TimedTexts = std::unordered_map<kelp_motion::NodeId, std::vector<TimedTextEntry>>;

namespace loop_clock {

struct Inputs {
  std::span<const FlatNode> nodes;
  kelp_motion::Scene& scene;
  TimedTexts& timed_texts;
  kelp_motion::Loops& loops;
};

// Extends `rates` up to `end` and moves each node onto the clock of its rate.
void advance(Inputs in, std::size_t end, std::vector<float>& rates, bool uniform);

}  // namespace loop_clock
}  // namespace kelp::commit::motion
