#pragma once
// What layout reads need of a window whose commit is the driver: its viewports'
// scroll offsets, by node id, for reads in window coordinates, and where
// ranges and marks of its texts lie.

#include "kelp/commit/view_cx.h"
#include "kelp/runtime/reads/read_scene.h"

namespace kelp::runtime::commit_driver {

// A read scene over `scrolls` and the texts laid out at `scale` (device pixels
// per point), both of which must outlive it; the window size is the caller's.
runtime::ReadScene read_scene(const commit::ScrollStates& scrolls, const float& scale);

// Text reads of a scene: byte ranges of texts and the marks an anchor key
// names, over texts laid out at `scale`, which must outlive the scene.
void text_reads(runtime::ReadScene& scene, const float& scale);

}  // namespace kelp::runtime::commit_driver
