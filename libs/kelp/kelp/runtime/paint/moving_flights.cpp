/*
 * Looks up each settle entry of the driver's scene motion in the runtime's current node list and
 * collects the ids whose subtree is still in motion.
 */
#include "kelp/runtime/paint/moving_flights.h"

#include <algorithm>
#include <cstddef>

#include "kelp/commit/apply/motion/scene_motion.h"
#include "kelp/commit/flat_node.h"
#include "kelp/runtime/commit_driver/driver.h"
#include "kelp/runtime/motion/clear_color.h"
#include "kelp/runtime/runtime.h"

namespace kelp::runtime::paint {

std::vector<commit::NodeId> moving_flights(const runtime::Runtime& rt, commit_driver::Driver& driver) {
  std::vector<commit::NodeId> moving;
  const auto* motion = dynamic_cast<const commit::apply::motion::SceneMotion*>(&driver.motion());
  // The cast gives null for any other kind of motion; then, or without a runtime motion, the
  // result is empty.
  if (!motion || !rt.motion) return moving;
  for (const commit::apply::motion::SettleEntry& e : motion->flight_state().settle) {
    const auto at = driver.retained.id_map.find(e.id);
    // The map's index is trusted only if it lies within rt.nodes and the node there still has this
    // id.
    if (at == driver.retained.id_map.end() || at->second >= rt.nodes.size() || rt.nodes[at->second].id != e.id) {
      continue;
    }
    // Several entries with one id yield it once.
    if (std::ranges::find(moving, e.id) != moving.end()) continue;
    // The subtree follows its root in the list: the walk starts at the node itself.
    std::size_t cursor = at->second;
    if (subtree_in_motion(cursor, rt.nodes, rt.nodes[at->second].key_path, rt.motion->store, motion->row_followers(),
                          driver.state.scroll_states)) {
      moving.push_back(e.id);
    }
  }
  return moving;
}

}  // namespace kelp::runtime::paint
