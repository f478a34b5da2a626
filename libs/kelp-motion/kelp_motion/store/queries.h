#pragma once
// Whether some motion of a node runs now, as the tooling's element snapshot asks.

#include <span>

#include "kelp_motion/looping.h"
#include "kelp_motion/store/store.h"

namespace kelp_motion {

// A running layout, presence or transform track, a running track of one of
// `element_props` (the properties the element layer above keys in the store
// that move an element), or (unless motion is reduced) an active loop on the
// node's clock.
bool node_in_motion(const Store& store, const Loops& loops, bool reduced_motion, NodeId node,
                    std::span<const PropId> element_props);

}  // namespace kelp_motion
