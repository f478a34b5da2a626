#pragma once
// Whether some motion of a node runs now, as the tooling's element snapshot asks.

#include "kelp_motion/looping.h"
#include "kelp_motion/store/store.h"

namespace kelp_motion {

// A running layout, presence or transform track (the element's press and
// declared scales among them), a running shadow or icon turn, or (unless motion
// is reduced) an active loop on the node's clock.
bool node_in_motion(const Store& store, const Loops& loops, bool reduced_motion, NodeId node);

}  // namespace kelp_motion
