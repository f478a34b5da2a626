#pragma once
// How far a scroll viewport's content reaches past its own edges: the largest offset
// it may scroll to on each axis (0 on an axis it does not scroll). A child on its way
// out is still drawn while it fades but no longer widens the room.

#include <cstddef>
#include <span>

#include "kelp/commit/flat_list.h"
#include "kelp_motion/scene/scene.h"

namespace kelp::commit {

struct ScrollRoom {
  float x = 0, y = 0;
};

// Node i must be a scroll viewport (its visual record says it scrolls). With a scene,
// children whose scene node is leaving are left out; none (a window without motion)
// counts every child.
ScrollRoom scroll_room(std::span<const FlatNode> nodes, std::size_t i, const kelp_motion::Scene* scene);

}  // namespace kelp::commit
