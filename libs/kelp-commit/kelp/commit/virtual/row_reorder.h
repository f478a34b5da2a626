#pragma once
// Rows of a keyed virtual stack that come back from a commit in another order
// start where they were and travel to their new place: per stack, the
// displacement of every row that moved, along the stack's axis.

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "kelp/commit/flat_list.h"

namespace kelp::commit::row_reorder {

using Offsets = std::unordered_map<commit::NodeId, float>;

struct RowReorder {
  std::vector<commit::NodeId> previous;  // the rows in the last commit's order
  Offsets offsets;  // positive: the row lay further along the axis before
};

// One record per stack, by the stack node's stable id.
using RowReorders = std::unordered_map<commit::NodeId, RowReorder>;

// Rewrites `offsets` (keeping its storage) with the displacement of every
// surviving row that moved by more than 1/64 point. Rows count as survivors
// when they were in `previous` and have an extent; only survivors take up
// room, so an inserted or deleted row displaces nobody by itself. Nothing is
// stored when `animate` is off or the survivors kept their relative order.
void apply(Offsets& offsets, bool animate, std::span<const commit::NodeId> previous,
           std::span<const commit::NodeId> current, float gap,
           const std::unordered_map<commit::NodeId, float>& extents);

// The displacement `offsets` holds for row `id`; 0 when none.
float offset_in(const Offsets& offsets, commit::NodeId id);

// The displacement recorded for node `i` by its parent's record; 0 when none.
float offset_of(const RowReorders& reorders, std::span<const commit::FlatNode> nodes, std::uint32_t i);

}  // namespace kelp::commit::row_reorder
