#pragma once
// When the retained tree is laid out again without the view (the relayout-only
// commit), the new flat list has the old one's order, so a node keeps its index.
// The retained nodes move over, with all they hold, along ranges: whole subtrees
// where nothing below can have changed, single nodes on the paths to virtual
// stacks and to nodes that do not move, nothing for a node that does not move (a
// live text field or a secret text, which is copied and left in place).

#include <cstdint>
#include <vector>

#include "kelp/commit/flatten.h"
#include "kelp/runtime/virtual/stack_state.h"

namespace kelp::commit::relayout {

// Whether a retained node moves over whole. A node with a live edit state or a secret
// text is copied instead: what refers to the retained node keeps it.
bool moves_whole(const FlatNode& node);

// Clears and fills `marks` (one per node of `current`) and `ranges` (old
// start = new start, both flags set): whether each node of `previous` moves
// whole, and `current`'s parent links. An index beyond a list stops the program.
void carry_ranges(const FlatList& previous, const FlatList& current, const runtime::virtual_list::VirtualStacks& stacks,
                  const PathMap& path_map, const IdMap& id_map, std::vector<std::uint8_t>& marks,
                  std::vector<SpliceRun>& ranges);

}  // namespace kelp::commit::relayout
