#pragma once
// Finding old nodes by stable id during an apply, and giving back the nodes of
// an old list that no reuse run claimed. Lists of two commits are mostly in
// the same order, so a lookup first tries the node after the previous hit and
// builds an id index only when that fails.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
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

// A run of an old list that a reuse took over (its nodes were moved out).
struct ClaimRange {
  std::uint64_t start = 0;
  std::uint64_t length = 0;
  bool claimed = false;
};

// Drops every node outside the claimed ranges (the claimed ones are shells
// whose contents live on elsewhere) and hands the emptied list back for its
// storage.
FlatList release_unclaimed(FlatList nodes, std::span<const ClaimRange> claims,
                           std::vector<std::pair<std::uint64_t, std::uint64_t>>& scratch);

}  // namespace kelp::commit::apply
