#include "kelp_motion/store/queries.h"

namespace kelp_motion {
namespace {

// The element's press scale and declared scale, which move it like its own scale.
constexpr PropId kPressScale = 79, kElementScale = 89;

}  // namespace

bool node_in_motion(const Store& store, const Loops& loops, bool reduced_motion, NodeId node) {
  for (const PropId p : {prop::Frame, prop::Travel, prop::Presence, prop::Offset, prop::Scale, kPressScale,
                         kElementScale, prop::Rotation}) {
    if (store.is_running(node, p)) return true;
  }
  if (store.shadow_or_icon_running(node)) return true;
  if (reduced_motion) return false;
  auto it = loops.find(node);
  return it != loops.end() && it->second.is_active(store.clock_time(node));
}

}  // namespace kelp_motion
