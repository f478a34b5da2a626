/*
 * Appends 1 for a node whose signature differs from the recorded one or has no record, and 0 for a
 * match.
 */
#include "kelp/el/a11y_flags.h"

namespace kelp::el::a11y {

void change_flags(std::span<const AccessibilityNodeSummary> nodes, bool full_rebuild, const PreviousTable& previous,
                  std::vector<std::uint8_t>& flags) {
  // With an empty table every lookup would miss, so the nodes are marked without searching.
  const bool all = full_rebuild || previous.empty();
  for (const auto& node : nodes) {
    std::uint8_t changed = 1;
    if (!all) {
      const auto it = previous.find(node.id);
      changed = (it == previous.end() || it->second.signature != node.signature) ? 1 : 0;
    }
    flags.push_back(changed);
  }
}

}  // namespace kelp::el::a11y
