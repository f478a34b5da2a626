/*
 * Searches the lists of moving and committed ids, and fills the filter of running nodes that a
 * scan consults before probing the store.
 */
#include "kelp_motion/scene/checks.h"

#include <algorithm>

namespace kelp_motion::scene {

bool placement::listed(const PlacementContext& cx, NodeId id) {
  if (std::any_of(cx.moving.begin(), cx.moving.end(), [&](const MovingEntry& m) { return m.id == id; })) return true;
  return std::find(cx.commit_ids.begin(), cx.commit_ids.end(), id) != cx.commit_ids.end();
}

PlacementScan::PlacementScan(const PlacementContext& cx, bool check_motion)
    : cx_(cx), check_motion_(check_motion), listed_(!cx.moving.empty() || !cx.commit_ids.empty()) {
  if (!check_motion_) return;
  const Store& store = cx.scene.store;
  for (const std::uint32_t track : store.running()) {
    const NodeId id = store.record(track).node;
    // Ids that are equal modulo 4096 share a bit: 3 and 4099 both set bit 3 of word 0. A set bit
    // therefore means only "perhaps running".
    running_[(id % kFilterBits) / 64] |= std::uint64_t{1} << (id % 64);
  }
}

}  // namespace kelp_motion::scene
