#pragma once
// Where a node is shown rather than where the layout put it: what anchored boxes are
// placed against, so that a box anchored to a row of a scrolled viewport sits beside
// the row as the row is shown.

#include <cstdint>
#include <span>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/view_cx.h"

namespace kelp::commit::scroll {

// Node `index`'s laid-out rectangle moved by the scroll offsets of its scrolling
// ancestors, up to and including the first anchored one: an anchored box is placed in
// window space, so what scrolls above it does not move it, nor anything inside it. An
// anchored node's own rectangle is already in window space.
Rect visual_rect(std::span<const FlatNode> nodes, std::uint32_t index, const ScrollStates& scrolls);

}  // namespace kelp::commit::scroll
