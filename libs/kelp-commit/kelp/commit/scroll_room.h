#pragma once
// How far a scroll viewport's content reaches past its own edges: the largest offset
// it may scroll to on each axis (0 on an axis it does not scroll, and never below 0). A
// child on its way out is still drawn while it fades but no longer widens the room.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>

#include "kelp/commit/flat_list.h"
#include "kelp_motion/scene/scene.h"

namespace kelp::commit {

struct ScrollRoom {
  float x = 0, y = 0;
};

// The animated extent of a child that is a stack following its rows (the sum of its
// rows' shown extents, its gaps and paddings); none for any other node.
using StackExtent = std::function<std::optional<double>(std::size_t node)>;

// Node i must be a scroll viewport (its visual record says it scrolls). With a scene,
// children whose scene node is leaving are left out; none (a window without motion)
// counts every child. With `extent`, a child stack that follows its rows reaches as far
// as its animated extent, so its rows growing or collapsing move the end smoothly.
ScrollRoom scroll_room(std::span<const FlatNode> nodes, std::size_t i, const kelp_motion::Scene* scene,
                       const StackExtent* extent = nullptr);

}  // namespace kelp::commit
