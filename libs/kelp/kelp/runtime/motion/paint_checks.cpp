/*
 * Both functions erase list entries in place, but treat leaving nodes in opposite ways: a leaving
 * element cannot keep a copy, while a leaving node keeps its moving entry.
 */
#include "kelp/runtime/motion/paint_checks.h"

#include <algorithm>

#include "kelp/commit/flat_node.h"

namespace kelp::runtime::paint {

void retain_keyed_copies(std::vector<KeyedCopy>& copies, std::span<const motion::FlatNode> current,
                         const kelp_motion::Scene& scene, const PathMatches& matches) {
  std::erase_if(copies, [&](const KeyedCopy& copy) {
    // With no current elements every copy goes, since none_of is true on an empty range.
    return std::none_of(current.begin(), current.end(), [&](const motion::FlatNode& e) {
      return e.key && matches(copy.key_path, e) && scene.presence_state(e.id).first != kelp_motion::Leaving;
    });
  });
}

void retain_moving_ids(std::vector<kelp_motion::scene::MovingEntry>& moving, const kelp_motion::Scene& scene) {
  std::erase_if(moving, [&](const kelp_motion::scene::MovingEntry& m) {
    return !scene.store.find(m.id, kelp_motion::prop::Travel) &&
           scene.presence_state(m.id).first != kelp_motion::Leaving;
  });
}

}  // namespace kelp::runtime::paint
