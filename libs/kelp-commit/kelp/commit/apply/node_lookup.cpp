#include "kelp/commit/apply/node_lookup.h"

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

FlatList release_nodes(FlatList nodes) {
  // One pass of destructors: a node is destroyed once, whether a run claimed it or not.
  nodes.clear();
  return nodes;
}

}  // namespace kelp::commit::apply
