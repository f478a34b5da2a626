#pragma once
// Paint tracks carried across a commit: an element that keeps a fill track
// keeps the fill it had, and a property whose track the element no longer
// declares returns to rest (offset to (0, 0), scale to 1, trim freed).
#include "kelp/commit/apply/motion_steps.h"
#include "kelp_motion/scene/scene.h"

namespace kelp::commit::apply::motion {

void carry_paint_tracks(kelp_motion::Scene& scene, const ApplyPlan& plan);

}  // namespace kelp::commit::apply::motion
