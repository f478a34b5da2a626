/*
 * Looks at running tracks first, which count even under reduced motion, and at the node's loop
 * last.
 */
#include "kelp_motion/store/queries.h"

namespace kelp_motion {

bool node_in_motion(const Store& store, const Loops& loops, bool reduced_motion, NodeId node,
                    std::span<const PropId> element_props) {
  for (const PropId p : {prop::Frame, prop::Travel, prop::Presence, prop::Offset, prop::Scale, prop::Rotation}) {
    if (store.is_running(node, p)) return true;
  }
  if (store.any_running(node, element_props)) return true;
  if (reduced_motion) return false;
  auto it = loops.find(node);
  // clock_time falls back to the store's time for a node without a clock, so the loop is judged on
  // the same time as the node's tracks.
  return it != loops.end() && it->second.is_active(store.clock_time(node));
}

}  // namespace kelp_motion
