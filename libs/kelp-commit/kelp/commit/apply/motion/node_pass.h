#pragma once
// The per-node motion pass: every node of the new list outside the reused
// spans either is skipped as unchanged or has its springs chosen and its
// presence and layout travel brought up to date, in list order.

#include <cstdint>

#include "kelp/commit/apply/motion/pass_context.h"

namespace kelp::commit::apply::motion {

// Node i needs no motion work: it, its parent and its look are as the old
// node `old` left them and its scene node rests at its frame. `carried`: the
// commit carried the old node's contents into node i (the old node is what a
// move left of it), so node i holds the very records and marks it held.
bool unchanged(const PassContext& cx, std::uint32_t i, const FlatNode& old, bool carried = false);

void node_pass(PassContext& cx);

}  // namespace kelp::commit::apply::motion
