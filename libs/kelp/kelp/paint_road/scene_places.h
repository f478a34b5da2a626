#pragma once
// Keeps the motion scene holding every committed node at its laid-out place, so the
// display-list build finds a resolved node for each. The apply's motion passes (entry,
// travel, exits) are meant to do this with animation; until they do, nodes enter
// present, move at once and leave at once.

#include <span>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp_motion/scene/scene.h"

namespace kelp::paint_road {

// Inserts the nodes the scene lacks, places the others at their frames, removes the
// nodes of `placed` (the ids of the list placed last time, sorted; updated) that left
// the list, then orders and resolves the scene.
void place_nodes(kelp_motion::Scene& scene, std::span<const commit::FlatNode> nodes,
                 std::vector<commit::NodeId>& placed);

}  // namespace kelp::paint_road
