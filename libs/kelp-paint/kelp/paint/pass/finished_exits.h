#pragma once
// Removal of finished nodes: a node that left the tree stays in the list as a ghost
// after the tree's own nodes while its scene node plays the exit. Once the scene has
// dropped it (its exit ended, or it was removed at once), the paint pass takes the
// ghost out of the list before it draws, so that nothing reads it again.

#include <cstddef>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp/commit/flatten.h"
#include "kelp_motion/scene/scene.h"

namespace kelp::paint::pass {

// Whether any ghost (a node from `live` on) has no scene node left.
bool any_finished(const commit::FlatList& nodes, std::size_t live, const kelp_motion::Scene& scene);

// Takes the ghosts without a scene node out of `nodes`, keeping the order of the rest:
// the parents of the ghosts that stay are renumbered (a parent that went leaves its
// child without one) and `ids` is filled again with the new positions. Returns the
// nodes taken out, in list order.
commit::FlatList drop_finished(commit::FlatList& nodes, std::size_t live, const kelp_motion::Scene& scene,
                                            commit::IdMap& ids);

}  // namespace kelp::paint::pass
