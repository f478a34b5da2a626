#include "kelp/commit/scroll_room.h"

#include <algorithm>

#include "kelp/commit/flat_node.h"
#include "kelp/el/visual.h"

namespace kelp::commit {
namespace {

bool leaving(const kelp_motion::Scene* scene, NodeId id) {
  return scene != nullptr && scene->presence_state(id).first == kelp_motion::Leaving;
}

}  // namespace

ScrollRoom scroll_room(std::span<const FlatNode> nodes, std::size_t i, const kelp_motion::Scene* scene) {
  const FlatNode& n = nodes[i];
  ScrollRoom room;
  for (std::size_t k = i + 1; k < nodes.size() && nodes[k].parent && *nodes[k].parent >= i; ++k) {
    if (nodes[k].parent != i || leaving(scene, nodes[k].id)) continue;
    room.x = std::max(room.x, nodes[k].rect.x1 - n.rect.x1);
    room.y = std::max(room.y, nodes[k].rect.y1 - n.rect.y1);
  }
  if (!n.visual->scrolls_x()) room.x = 0;
  if (!n.visual->scrolls_y()) room.y = 0;
  return room;
}

}  // namespace kelp::commit
