#pragma once
// Looping motions kept by the apply: a declared loop starts (after its delay)
// or continues with its new spec from its current phase, its intensity
// springing up over 0.18 s; a loop no longer declared fades out over 0.18 s
// instead of stopping; loops of nodes the scene no longer holds are dropped.
#include <span>

#include "kelp/commit/flat_list.h"
#include "kelp_motion/looping.h"
#include "kelp_motion/scene/scene.h"

namespace kelp::commit::apply::motion {

// Each node's loop runs on its node clock when the loop clocks ran in this
// commit (`clocks` set), else on the frame time.
void loops_on_commit(kelp_motion::Loops& loops, const kelp_motion::Scene& scene, std::span<const FlatNode> nodes,
                     double frame_time, const kelp_motion::Store* clocks = nullptr);

}  // namespace kelp::commit::apply::motion
