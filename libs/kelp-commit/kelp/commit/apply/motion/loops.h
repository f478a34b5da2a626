#pragma once
// Looping motions kept by the apply: a declared loop starts (after its delay)
// or continues with its new spec from its current phase, its intensity
// springing up over 0.18 s; a loop no longer declared fades out over 0.18 s
// instead of stopping; loops of nodes the scene no longer holds are dropped.
#include <cstdint>
#include <span>

#include "kelp/commit/flat_list.h"
#include "kelp_motion/looping.h"
#include "kelp_motion/scene/scene.h"

namespace kelp::commit::apply::motion {

// Each node's loop runs on its node clock when the loop clocks ran in this
// commit (`clocks` set), else on the frame time. With `holdings` (node_holdings.h)
// the look for a declared loop reads only the nodes they mark with a visual record.
void loops_on_commit(kelp_motion::Loops& loops, const kelp_motion::Scene& scene, std::span<const FlatNode> nodes,
                     double frame_time, const kelp_motion::Store* clocks = nullptr,
                     std::span<const std::uint8_t> holdings = {});

}  // namespace kelp::commit::apply::motion
