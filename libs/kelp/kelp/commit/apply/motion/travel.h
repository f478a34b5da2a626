#pragma once
// Layout travel on commit: a node already in the scene keeps its presence look
// current and is handed its new frame, travelling there with the commit's
// spring or jumping when it cannot be seen, is held, or moves with its
// container.

#include <cstdint>

#include "kelp/commit/apply/motion/pass_context.h"
#include "kelp/commit/apply/motion/springs.h"

namespace kelp::commit::apply::motion {

// The travel spec of node i (first rule that applies).
kelp_motion::TravelSpec travel_spec(const PassContext& cx, std::uint32_t i, const NodeSprings& springs);

void travel_on_commit(PassContext& cx, std::uint32_t i, const NodeSprings& springs, bool leaving);

}  // namespace kelp::commit::apply::motion
