/*
 * Measures how far a node's direct children extend past its right and bottom edges, skipping those
 * that are leaving, then zeroes each axis the node does not scroll.
 */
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

ScrollRoom scroll_room(std::span<const FlatNode> nodes, std::size_t i, const kelp_motion::Scene* scene,
                       const StackExtent* extent) {
  const FlatNode& n = nodes[i];
  ScrollRoom room;
  // Stops at the first node whose parent lies before i, so it relies on a subtree's nodes standing
  // together right after its root; deeper descendants are passed over, not measured.
  for (std::size_t k = i + 1; k < nodes.size() && nodes[k].parent && *nodes[k].parent >= i; ++k) {
    const FlatNode& child = nodes[k];
    if (child.parent != i || leaving(scene, child.id)) continue;
    room.x = std::max(room.x, child.rect.x1 - n.rect.x1);
    const std::optional<double> animated = extent && child.has_follow() ? (*extent)(k) : std::nullopt;
    const float end = animated ? child.rect.y0 + static_cast<float>(*animated) : child.rect.y1;
    room.y = std::max(room.y, end - n.rect.y1);
  }
  if (!n.visual->scrolls_x()) room.x = 0;
  if (!n.visual->scrolls_y()) room.y = 0;
  return room;
}

}  // namespace kelp::commit
