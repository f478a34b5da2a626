#pragma once
// Whether some motion of a node runs now, as the tooling's element snapshot asks.

#include <span>

#include "kelp_motion/looping.h"
#include "kelp_motion/store/store.h"

namespace kelp_motion {

// Running layout or transform tracks, any of the owner's `owner_props` running,
// or (unless motion is reduced) an active loop on the node's clock.
bool node_in_motion(const Store& store, const Loops& loops, bool reduced_motion, NodeId node,
                    std::span<const PropId> owner_props);

}  // namespace kelp_motion
