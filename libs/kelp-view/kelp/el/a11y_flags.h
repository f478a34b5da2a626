#pragma once
// Which nodes of a window's accessibility tree changed since the last update.

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace kelp::el::a11y {

struct AccessibilityNodeSummary {
  std::uint64_t id = 0;
  std::uint64_t signature = 0;  // hash of the node's accessible properties
};

// What the previous update recorded for a node.
struct PreviousNode {
  std::uint64_t signature = 0;
  std::uint32_t generation = 0;  // the update in which the node was last present
};

using PreviousTable = std::unordered_map<std::uint64_t, PreviousNode>;

// Appends one byte per node, in order: 1 changed, 0 unchanged. The caller
// reserves room for every node first, so nothing is allocated here.
void change_flags(std::span<const AccessibilityNodeSummary> nodes, bool full_rebuild, const PreviousTable& previous,
                  std::vector<std::uint8_t>& flags);

}  // namespace kelp::el::a11y
