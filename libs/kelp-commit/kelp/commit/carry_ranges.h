#pragma once
// When the retained tree is laid out again without the view, the new flat
// list has the old one's order, so a node keeps its index. The retained
// per-node data moves over along ranges: whole subtrees where nothing below
// can have changed, single nodes on the paths to virtual stacks and to nodes
// without paint tracks, nothing for nodes without paint tracks.

#include <cstdint>
#include <vector>

#include "kelp/commit/flatten.h"
#include "kelp/runtime/virtual/stack_state.h"

namespace kelp::commit::relayout {

// Clears and fills `marks` (one per node of `current`) and `ranges` (old
// start = new start, both flags set). An index beyond a list stops the program.
void carry_ranges(const FlatList& previous, const FlatList& current, const runtime::virtual_list::VirtualStacks& stacks,
                  const PathMap& path_map, const IdMap& id_map, std::vector<std::uint8_t>& marks,
                  std::vector<SpliceRun>& ranges);

}  // namespace kelp::commit::relayout
