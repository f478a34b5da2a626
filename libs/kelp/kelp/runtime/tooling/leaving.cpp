/*
 * Scans a flat list from a caller-held cursor for nodes whose scene state is Leaving, handing back
 * one per call.
 */
#include "kelp/runtime/tooling/leaving.h"

#include "kelp/commit/flat_node.h"

namespace kelp::runtime::tooling {

std::optional<commit::NodeId> next_leaving(const commit::FlatList& nodes, std::size_t& cursor,
                                           const kelp_motion::Scene& scene) {
  if (scene.node_count() == 0) {
    cursor = nodes.size();
    return std::nullopt;
  }
  while (cursor < nodes.size()) {
    // Advances before testing, so the next call does not find a returned node again.
    const commit::NodeId id = nodes[cursor++].id;
    const std::optional<std::uint32_t> slot = scene.slot_of(id);
    if (slot && scene.node(*slot).state == kelp_motion::Leaving) return id;
  }
  return std::nullopt;
}

}  // namespace kelp::runtime::tooling
