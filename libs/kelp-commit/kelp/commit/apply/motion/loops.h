#pragma once
// Looping motions kept by the apply: a declared loop starts (after its delay)
// or continues with its new spec from its current phase, its intensity
// springing up over 0.18 s; a loop no longer declared fades out over 0.18 s
// instead of stopping; loops of nodes the scene no longer holds are dropped.
// A one-shot sequence that had faded out plays again from its start when it is
// declared again, and holds still when it is no longer declared, when the commit
// resets its motion and while motion is reduced.
#include <cstdint>
#include <span>

#include "kelp/commit/flat_list.h"
#include "kelp_motion/looping.h"
#include "kelp_motion/scene/scene.h"

namespace kelp::commit::apply::motion {

// What the commit asks of its loops beside their specs.
struct LoopCommit {
  // How far the paint moves the motion clocks before it samples this commit's loops
  // (each node clock moves that far times its rate): a loop's time base, so that a
  // loop starting now shows its first pose in the first frame painted.
  double time_offset = 0.0;
  // The commit resets its motion, or motion is reduced: a one-shot sequence holds still.
  bool hold = false;
};

// Each node's loop runs on its node clock when the loop clocks ran in this
// commit (`clocks` set), else on the frame time. With `holdings` (node_holdings.h)
// the look for a declared loop reads only the nodes they mark with a visual record.
void loops_on_commit(kelp_motion::Loops& loops, const kelp_motion::Scene& scene, std::span<const FlatNode> nodes,
                     double frame_time, const kelp_motion::Store* clocks = nullptr,
                     std::span<const std::uint8_t> holdings = {}, const LoopCommit& how = {});

}  // namespace kelp::commit::apply::motion
