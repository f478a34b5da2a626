#pragma once
// One pass over the nodes' decorations before the walk, for the two questions the
// frame's start asks of the whole list: where the first cache root lies (no node before
// it lies in a cached subtree) and whether some node fades its children as groups. Most
// nodes have no decoration: each node's paint record is read once for both.

#include <cstddef>
#include <cstdint>
#include <span>

#include "kelp/commit/flat_list.h"

namespace kelp::paint::build {

struct DecorationScan {
  std::size_t first_cache_root = 0;  // the node count when no node is one, or when not asked
  bool group_fade = false;           // false when not asked
};

// `cache_roots` and `group_fades` say which answers are asked for. The pass ends once
// every answer asked for is known; up to there each node's parent must lie before it.
DecorationScan scan_decorations(std::span<const commit::FlatNode> nodes, bool cache_roots, bool group_fades);
// The same answers read off the nodes at `marked` alone (ascending): it must hold every
// node whose decoration is a cache root or fades its children as groups, and may hold
// others.
DecorationScan scan_decorations(std::span<const commit::FlatNode> nodes, std::span<const std::uint32_t> marked,
                                bool cache_roots, bool group_fades);

}  // namespace kelp::paint::build
