#include "kelp/commit/apply/node_lookup.h"

#include <algorithm>

#include "kelp/commit/flat_node.h"

namespace kelp::commit::apply {

Found node_for_id(NodeLookup& lookup, std::span<const FlatNode> nodes, NodeId id) {
  if (lookup.cursor < nodes.size() && nodes[lookup.cursor].id == id) return {.found = true, .index = lookup.cursor++};
  if (!lookup.index) {
    auto& index = lookup.index.emplace();
    index.reserve(nodes.size());
    for (std::uint64_t i = 0; i < nodes.size(); ++i) index.insert_or_assign(nodes[i].id, i);
  }
  if (const auto it = lookup.index->find(id); it != lookup.index->end()) {
    lookup.cursor = it->second + 1;
    return {.found = true, .index = it->second};
  }
  return {.found = false, .index = lookup.cursor};
}

FlatList release_unclaimed(FlatList nodes, std::span<const ClaimRange> claims,
                           std::vector<std::pair<std::uint64_t, std::uint64_t>>& scratch) {
  if (nodes.empty()) return nodes;
  scratch.clear();
  for (const ClaimRange& c : claims)
    if (c.claimed && c.length != 0) scratch.emplace_back(c.start, c.length);
  if (scratch.empty()) {
    nodes.clear();
    return nodes;
  }
  const bool ordered = std::adjacent_find(scratch.begin(), scratch.end(), [](const auto& a, const auto& b) {
                         return a.first + a.second > b.first;
                       }) == scratch.end();
  if (!ordered) std::sort(scratch.begin(), scratch.end());
  // Each node outside the union is destroyed in place; claimed shells are left
  // to the clear below, which only ends their (already moved-from) lifetimes.
  const std::uint64_t count = nodes.size();
  std::uint64_t pos = 0;
  for (const auto& [start, length] : scratch) {
    for (; pos < std::min(start, count); ++pos) nodes[pos] = FlatNode{};
    pos = std::max(pos, std::min(start + length, count));
  }
  for (; pos < count; ++pos) nodes[pos] = FlatNode{};
  nodes.clear();
  return nodes;
}

}  // namespace kelp::commit::apply
