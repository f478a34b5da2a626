/*
 * Removes ghosts, the nodes from index live onward, once the motion scene has no slot for their
 * id. drop_finished first works out the new places, then compacts the list in its old order,
 * renumbers parents and rebuilds the id map. The removed nodes are handed back to the caller.
 */
#include "kelp/paint/pass/finished_exits.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "kelp/commit/flat_node.h"

namespace kelp::paint::pass {
namespace {

// Per ghost, its position after the removal; none for a ghost that goes.
std::vector<std::optional<std::uint32_t>> ghost_places(const commit::FlatList& nodes, std::size_t live,
                                                       const kelp_motion::Scene& scene) {
  std::vector<std::optional<std::uint32_t>> places(nodes.size() - live);
  auto next = static_cast<std::uint32_t>(live);
  for (std::size_t i = live; i < nodes.size(); ++i) {
    // With live = 3 and the middle of three ghosts finished, the places are 3, none and 4.
    if (scene.slot_of(nodes[i].id)) places[i - live] = next++;
  }
  return places;
}

std::optional<std::uint32_t> new_parent(std::optional<std::uint32_t> parent, std::size_t live,
                                        const std::vector<std::optional<std::uint32_t>>& places) {
  // Live nodes do not move, so their indexes stay valid. A ghost whose ghost parent is removed
  // ends up without a parent.
  if (!parent || *parent < live) return parent;
  return places.at(*parent - live);
}

void refill(const commit::FlatList& nodes, commit::IdMap& ids) {
  ids.clear();
  ids.reserve(nodes.size());
  for (std::uint32_t i = 0; i < nodes.size(); ++i) ids.emplace(nodes[i].id, i);
}

}  // namespace

bool any_finished(const commit::FlatList& nodes, std::size_t live, const kelp_motion::Scene& scene) {
  for (std::size_t i = live; i < nodes.size(); ++i) {
    if (!scene.slot_of(nodes[i].id)) return true;
  }
  return false;
}

commit::FlatList drop_finished(commit::FlatList& nodes, std::size_t live, const kelp_motion::Scene& scene,
                                            commit::IdMap& ids) {
  commit::FlatList dropped;
  // Without this bound the subtraction in ghost_places would wrap around for a live count above
  // the list's size.
  live = std::min(live, nodes.size());
  if (!any_finished(nodes, live, scene)) return dropped;
  // The places must be known before the loop starts moving nodes, because they are worked out from
  // the ids in the list.
  const std::vector<std::optional<std::uint32_t>> places = ghost_places(nodes, live, scene);
  std::size_t kept = live;
  for (std::size_t i = live; i < nodes.size(); ++i) {
    if (!places[i - live]) {
      // A dropped node keeps its old parent index, which refers to the list as it was before the
      // removal.
      dropped.push_back(std::move(nodes[i]));
      continue;
    }
    commit::FlatNode& ghost = nodes[i];
    ghost.parent = new_parent(ghost.parent, live, places);
    // Until the first removal both indexes are equal, and the check avoids moving a node onto
    // itself.
    if (kept != i) nodes[kept] = std::move(ghost);
    ++kept;
  }
  nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(kept), nodes.end());
  // Ghosts behind a removed one have shifted, so their old map entries would point at wrong
  // positions.
  refill(nodes, ids);
  return dropped;
}

}  // namespace kelp::paint::pass
