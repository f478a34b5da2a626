#pragma once
// Finding old nodes by stable id during an apply, and giving back the storage of
// the old list. Lists of two commits are mostly in the same order, so a lookup
// first tries the node after the previous hit and builds an id index only when
// that fails.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp/commit/id_index.h"

namespace kelp::commit::apply {

struct NodeLookup {
  std::optional<IdTable<std::uint64_t>> index;
  std::uint64_t cursor = 0;
};

struct Found {
  bool found = false;
  std::uint64_t index = 0;
};

Found node_for_id(NodeLookup& lookup, std::span<const FlatNode> nodes, NodeId id);

// Destroys every node of an old list and hands the emptied list back for its
// storage. Nodes a reuse run moved out are shells that hold nothing; those it
// copied share their records with the new list, which keeps them.
FlatList release_nodes(FlatList nodes);

}  // namespace kelp::commit::apply
