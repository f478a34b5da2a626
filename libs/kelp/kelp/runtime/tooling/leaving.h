#pragma once
// Finding the nodes of a flat list whose scene node is leaving (playing its
// exit), so the commit driver can take them out of the scene.

#include <cstddef>
#include <optional>

#include "kelp/commit/flat_list.h"
#include "kelp_motion/scene/scene.h"

namespace kelp::runtime::tooling {

// The id of the next node from `cursor` on whose scene node is leaving; the
// cursor moves past it, or to the end when there is none. Nodes the scene
// does not know are passed over.
std::optional<commit::NodeId> next_leaving(const commit::FlatList& nodes, std::size_t& cursor,
                                           const kelp_motion::Scene& scene);

}  // namespace kelp::runtime::tooling
