#pragma once
// A quietly entering node hands its flag down to its descendants while they are new
// to the scene.

#include <cstddef>
#include <cstdint>
#include <span>

#include "kelp/commit/flat_list.h"
#include "kelp_motion/scene/scene.h"

namespace kelp::commit::apply {

// Marks quiet every node whose parent is quiet and not held by `scene` (none: no scene
// holds anything), looking at the nodes from index `from`: a parent comes before its
// children, so a node before the first quiet one has no quiet parent and
// `first_quiet(nodes)` is where the look may start.
void pass_quiet_entry_down(FlatList& nodes, const kelp_motion::Scene* scene, std::size_t from);

// The index of the first node marked quiet; the list's size when there is none.
// With `holdings` (see node_holdings.h) only the nodes they mark quiet, and those
// past them, are read.
std::size_t first_quiet(const FlatList& nodes, std::span<const std::uint8_t> holdings = {});

}  // namespace kelp::commit::apply
