#pragma once
// The paint-order index for a caller that already knows whether some node of the
// list is marked for the top layer: it spares the look at each node's paint
// properties, one cache line a node, when nothing lifts or reorders the list.

#include <span>

#include "kelp/commit/index/tree_index.h"

namespace kelp::commit::index {

// What `tree_index(nodes, index)` builds, for `any_marked` telling whether
// `marks_top_layer` holds for some node of `nodes`.
void tree_index(std::span<const commit::FlatNode> nodes, TreeIndex& index, bool any_marked);

}  // namespace kelp::commit::index
