#pragma once
// Paint tracks carried across a commit: a track the element declares again
// (the same property, bound to the same source) keeps playing where it was,
// unless the commit resets; an element that keeps a fill track keeps the fill
// it had; a property whose track the element no longer declares returns to
// rest (offset to (0, 0), scale to 1, trim freed).
#include "kelp/commit/apply/motion_steps.h"
#include "kelp/el/binding.h"
#include "kelp_motion/scene/scene.h"

namespace kelp::commit::apply::motion {

// A declared track drives its property in the paint pass instead of the apply.
bool declares_track(const FlatNode& n, el::BoundProperty kind);

void carry_paint_tracks(kelp_motion::Scene& scene, const ApplyPlan& plan);

}  // namespace kelp::commit::apply::motion
