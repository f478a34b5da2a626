#include "kelp/commit/apply/playground_slot.h"

#include "kelp/commit/flat_node.h"
#include "kelp/commit/playground/staging.h"

namespace kelp::commit::apply {
namespace {

bool holds_content(std::optional<std::string_view> key) {
  return key && (*key == kPlaygroundMarginKey || *key == kPlaygroundClosedKey ||
                 commit::playground::is_stage_item_key(*key));
}

}  // namespace

std::uint32_t playground_content(const FlatList& nodes) {
  for (std::uint32_t i = 0; i < nodes.size(); ++i) {
    const FlatNode& n = nodes[i];
    // The margin itself sits inside the margin's parent: it is no content.
    if (n.key == kPlaygroundMarginKey || !n.parent) continue;
    if (holds_content(nodes.at(*n.parent).key)) return i;
  }
  return !nodes.empty() && nodes.front().key == kFrameWrapperKey ? 1 : 0;
}

}  // namespace kelp::commit::apply
