#pragma once
// Layout travel on commit: a node already in the scene keeps its presence look
// current and is handed its new frame, travelling there with the commit's
// spring or jumping when it cannot be seen, is held, or moves with its
// container.

#include <cstdint>
#include <span>
#include <unordered_set>

#include "kelp/commit/apply/motion/pass_context.h"
#include "kelp/commit/apply/motion/props.h"
#include "kelp/commit/apply/motion/springs.h"

namespace kelp::commit::apply::motion {

// The ids in flight whose travel has practically landed: within a quarter
// of a device pixel of their place, and moving less than that in a 60 Hz frame.
// A landing counts what its record still adds to the travel.
std::unordered_set<NodeId> landed_flights(const kelp_motion::Scene& scene, std::span<const SettleEntry> settle,
                                          std::span<const runtime::motion::FlightRecord> landings, float scale);

// The travel spec of node i (first rule that applies).
kelp_motion::TravelSpec travel_spec(const PassContext& cx, std::uint32_t i, const NodeSprings& springs);

// Returns how far the node's content slid with its row, for its offset motion.
Slide travel_on_commit(PassContext& cx, std::uint32_t i, const NodeSprings& springs, bool leaving);

}  // namespace kelp::commit::apply::motion
