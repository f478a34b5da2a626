#pragma once
// Paint tracks carried across a commit: an element that keeps a fill track
// keeps the fill it had, and a property whose track the element no longer
// declares returns to rest (offset to (0, 0), scale to 1, trim freed).
#include "kelp/commit/apply/motion_steps.h"
#include "kelp_motion/scene/scene.h"

namespace kelp::commit::apply::motion {

// The kinds of paint track an element declares: a declared track drives its
// property in the paint pass instead of the apply.
enum class TrackKind : std::uint32_t { Opacity = 0, Offset = 1, Scale = 2, Fill = 3, Placement = 4, Blur = 5, Trim = 6 };

bool declares_track(const FlatNode& n, TrackKind kind);

void carry_paint_tracks(kelp_motion::Scene& scene, const ApplyPlan& plan);

}  // namespace kelp::commit::apply::motion
