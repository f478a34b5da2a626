/*
 * Subtracts the scroll offsets of a node's ancestors from its laid-out rectangle, walking up the
 * parent indices.
 */
#include "kelp/commit/layout/visual_rect.h"

#include <optional>
#include <string>

#include "base/fatal.h"

namespace kelp::commit::scroll {

Rect visual_rect(std::span<const FlatNode> nodes, std::uint32_t index, const ScrollStates& scrolls) {
  if (index >= nodes.size()) base::fatal("visual rect: a node index beyond the list");
  const FlatNode& node = nodes[index];
  Rect r = node.rect;
  if (scrolls.empty() || node.anchor_key()) return r;
  for (std::optional<std::uint32_t> at = node.parent; at; at = nodes[*at].parent) {
    const FlatNode& above = nodes[*at];
    if (const auto found = scrolls.find(above.id); found != scrolls.end()) {
      const auto dx = static_cast<float>(found->second.x.offset), dy = static_cast<float>(found->second.y.offset);
      r = {r.x0 - dx, r.y0 - dy, r.x1 - dx, r.y1 - dy};
    }
    // Tested after the subtraction, so an anchored box's own scrolling still moves its content. A
    // y0 of 500 under offsets 120 and 30 gives 350.
    if (above.anchor_key()) break;
  }
  return r;
}

}  // namespace kelp::commit::scroll
