#pragma once
// The facts of a window's frame that decide whether the next frame would
// repeat it exactly: how quiet its runtime is, what its display list holds
// and what the surface it goes to looks like.

#include "kelp/windows/repeat_check.h"
#include "kelp/windows/surface/swapchain.h"

namespace kelp::runtime::paint {
class PaintRoad;
}  // namespace kelp::runtime::paint

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::windows::pacing {

// `road` and `surface` may be absent; `displayed` is the host's own mark.
FrameFacts frame_facts(const runtime::Runtime& rt, const runtime::paint::PaintRoad* road,
                       const surface::Configuration* surface, bool displayed);

}  // namespace kelp::windows::pacing
