#include "kelp_motion/scene/checks.h"

#include <algorithm>

namespace kelp_motion::scene {

bool placement::listed(const PlacementContext& cx, NodeId id) {
  if (std::any_of(cx.moving.begin(), cx.moving.end(), [&](const MovingEntry& m) { return m.id == id; })) return true;
  return std::find(cx.commit_ids.begin(), cx.commit_ids.end(), id) != cx.commit_ids.end();
}

bool same_placement(const PlacementContext& cx, const PlacementNode& o, const PlacementNode& n, bool check_motion) {
  if (!placement::pair_keeps(o, n)) return false;
  if (check_motion && cx.scene.store.has_motion(n.id)) return false;
  if (cx.scene.presence_state(n.id).first != Present) return false;
  if (placement::listed(cx, n.id)) return false;
  return placement::text_keeps(cx, o, n.id);
}

PlacementScan::PlacementScan(const PlacementContext& cx, bool check_motion)
    : cx_(cx), check_motion_(check_motion), listed_(!cx.moving.empty() || !cx.commit_ids.empty()) {
  if (!check_motion_) return;
  const Store& store = cx.scene.store;
  for (const std::uint32_t track : store.running()) {
    const NodeId id = store.record(track).node;
    running_[(id % kFilterBits) / 64] |= std::uint64_t{1} << (id % 64);
  }
}

}  // namespace kelp_motion::scene
