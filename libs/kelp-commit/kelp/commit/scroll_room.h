#pragma once
// How far a scroll viewport's content reaches past its own edges: the largest offset
// it may scroll to on each axis (0 on an axis it does not scroll).

#include <cstddef>
#include <span>

#include "kelp/commit/flat_list.h"

namespace kelp::commit {

struct ScrollRoom {
  float x = 0, y = 0;
};

// Node i must be a scroll viewport (its visual record says it scrolls).
ScrollRoom scroll_room(std::span<const FlatNode> nodes, std::size_t i);

}  // namespace kelp::commit
