#pragma once
// The per-node motion pass: every node of the new list outside the reused
// spans either is skipped as unchanged or has its springs chosen and its
// presence and layout travel brought up to date, in list order.

#include <cstddef>
#include <cstdint>
#include <span>

#include "kelp/commit/apply/motion/pass_context.h"

namespace kelp::commit::apply::motion {

// Node i needs no motion work: it, its parent and its look are as the old
// node `old` left them and its scene node rests at its frame. `carried`: the
// commit carried the old node's contents into node i (the old node is what a
// move left of it), so node i holds the very records and marks it held.
bool unchanged(const PassContext& cx, std::uint32_t i, const FlatNode& old, bool carried = false);

void node_pass(PassContext& cx);

// Whether every node of `span` came from a run of `carried` (ascending new starts)
// that moved its nodes out of the old list, which keeps placeholders there, each at
// the old index the span pairs it with. `run` is a cursor into `carried` that only
// moves forward: the spans are asked in order.
bool span_moved(std::span<const SpliceRun> carried, std::size_t& run, const ReusedSpan& span);

// Carries the scale marks of a reused span's old nodes to its new ones. A taken old
// node's mark went into the new list with its contents; a span that `moved` holds
// only such nodes and is not read.
void carry_scale_marks(std::span<const FlatNode> old_nodes, std::span<FlatNode> new_nodes, bool moved);

}  // namespace kelp::commit::apply::motion
