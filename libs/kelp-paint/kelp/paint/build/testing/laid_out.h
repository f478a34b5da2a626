#pragma once
// A laid-out view for display-list builds without a commit: a flat node at
// its window rectangle and the scene node that places it.

#include <optional>

#include "kelp/commit/flat_list.h"
#include "kelp/commit/node_paint.h"
#include "kelp_motion/value.h"
#include "kelp_motion/scene/scene.h"

namespace kelp::paint::build::testing {

inline commit::FlatNode& add_laid_out(commit::FlatList& nodes, kelp_motion::Scene& scene, commit::NodeId id,
                                      std::optional<std::uint32_t> parent, commit::Rect rect) {
  commit::FlatNode n;
  n.id = id;
  n.parent = parent;
  n.rect = rect;
  nodes.push_back(std::move(n));
  kelp_motion::SceneNodeSpec spec;
  spec.rect = {rect.x0, rect.y0, rect.x1 - rect.x0, rect.y1 - rect.y0};
  scene.insert(id, spec, false, 0);
  return nodes.back();
}

// Gives the node an opacity of its own, and its scene node the same, as the
// commit's opacity track does.
inline void set_element_opacity(commit::FlatNode& n, kelp_motion::Scene& scene, float opacity) {
  commit::paint_mut(n).opacity = opacity;
  scene.retarget1(n.id, kelp_motion::prop::Opacity, kelp_motion::Invalidation::Opacity, opacity);
}

}  // namespace kelp::paint::build::testing
