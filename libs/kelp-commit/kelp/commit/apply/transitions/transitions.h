#pragma once
// How a changed paint property of an element reaches the motion store on
// commit: it jumps, moves from where it stands, or is left to the element's
// own value. Both routines keep no state and never allocate; the scene's
// store holds the tracks. Every window runtime calls the same two.

#include <optional>

#include "kelp_motion/scene/scene.h"

namespace kelp::commit::apply::motion {

// A one-lane property (scale, rotation, opacity, an offset component).
// `layout` is passed through to the store with every write. `from` is where a
// property without a track starts its motion (its rest or previous value).
// Without `spec` the element's spring of `duration` and `bounce` moves it.
void transition_scalar(kelp_motion::Scene& scene, kelp_motion::NodeId node, kelp_motion::PropId prop,
                       kelp_motion::Invalidation layout, bool immediate,
                       const std::optional<kelp_motion::MotionSpec>& spec, float target, float from, float duration,
                       float bounce);

// A colour (four lanes, colour layout). `previous` is the element's colour in
// the commit before; none on its first commit, which never starts a motion.
void transition_color(kelp_motion::Scene& scene, kelp_motion::NodeId node, kelp_motion::PropId prop,
                      std::optional<kelp_motion::Color> previous, kelp_motion::Color target, bool immediate,
                      float duration, float bounce);

}  // namespace kelp::commit::apply::motion
