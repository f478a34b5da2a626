#pragma once
// What layout reads need of a window whose commit is the driver: its viewports'
// scroll offsets, by node id, for reads in window coordinates.

#include "kelp/commit/view_cx.h"
#include "kelp/runtime/reads/read_scene.h"

namespace kelp::commit::driver {

// A read scene over `scrolls`, which must outlive it; the window size is the caller's.
runtime::ReadScene read_scene(const ScrollStates& scrolls);

}  // namespace kelp::commit::driver
