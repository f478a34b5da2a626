/*
 * Climbs from a node through its parent links, testing the node itself first, and stops at the
 * first one whose presence state is leaving.
 */
#include "kelp/runtime/leaving.h"

#include "kelp/commit/flat_node.h"
#include "kelp_motion/scene/scene.h"

namespace kelp::runtime {

bool in_leaving_subtree(std::span<const commit::FlatNode> nodes, const kelp_motion::Scene* motion, std::uint32_t node) {
  if (motion == nullptr) return false;
  for (std::optional<std::uint32_t> i = node; i; i = nodes[*i].parent) {
    if (motion->presence_state(nodes[*i].id).first == kelp_motion::Leaving) return true;
  }
  return false;
}

}  // namespace kelp::runtime
