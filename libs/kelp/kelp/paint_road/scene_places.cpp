/*
 * Brings the motion scene in line with the committed list by removing, moving and inserting nodes,
 * then reorders and resolves it. The caller keeps `placed` between calls, as it is how departures
 * are noticed.
 */
#include "kelp/paint_road/scene_places.h"

#include <algorithm>

namespace kelp::paint_road {

namespace {

std::vector<commit::NodeId> sorted_ids(std::span<const commit::FlatNode> nodes) {
  std::vector<commit::NodeId> ids;
  ids.reserve(nodes.size());
  for (const commit::FlatNode& n : nodes) ids.push_back(n.id);
  std::ranges::sort(ids);
  return ids;
}

void remove_gone(kelp_motion::Scene& scene, const std::vector<commit::NodeId>& placed,
                 const std::vector<commit::NodeId>& now) {
  for (const commit::NodeId id : placed) {
    // The binary search relies on `now` being sorted; flat-list order would miss ids.
    if (!std::ranges::binary_search(now, id)) scene.remove_id(id);
  }
}

}  // namespace

void place_nodes(kelp_motion::Scene& scene, std::span<const commit::FlatNode> nodes,
                 std::vector<commit::NodeId>& placed) {
  std::vector<commit::NodeId> now = sorted_ids(nodes);
  remove_gone(scene, placed, now);
  for (const commit::FlatNode& n : nodes) {
    if (scene.slot_of(n.id)) {
      scene.place(n.id, n.frame);
      continue;
    }
    // A flat node names its parent by index in the list, while the scene wants an id.
    const std::optional<kelp_motion::NodeId> parent =
        n.parent ? std::optional<kelp_motion::NodeId>(nodes[*n.parent].id) : std::nullopt;
    scene.insert(n.id, {.parent = parent, .rect = n.frame}, false, 0);
  }
  // Replaced only after remove_gone has compared the old list.
  placed = std::move(now);
  scene.rebuild_order();
  scene.resolve();
}

}  // namespace kelp::paint_road
