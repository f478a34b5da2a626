/*
 * Gives the tooling two views of a window runtime: its paint service as the concrete road, and its
 * clear colour in the form the GPU encoder takes. Both read the runtime they are given and keep
 * nothing.
 */
#include "kelp/tooling/window_paint_road.h"

#include <optional>

#include "kelp/commit/flat_node.h"
#include "kelp/runtime/motion/clear_color.h"

namespace kelp::tooling {

runtime::paint::PaintRoad& road_of(runtime::Runtime& rt) {
  // The cast to a reference throws std::bad_cast if the service is of another type.
  return dynamic_cast<runtime::paint::PaintRoad&>(*rt.services.paint);
}

gpu::vk::LoadClear clear_of(const runtime::Runtime& rt) {
  const kelp_motion::Color c = runtime::motion::window_clear_color({.nodes = rt.nodes,
                                                                    .playground_root = std::nullopt,
                                                                    .frameless = rt.description.transparent,
                                                                    .srgb_blend = false,
                                                                    .store = rt.motion->store});
  return gpu::vk::LoadClear{{c.r, c.g, c.b, c.a}};
}

}  // namespace kelp::tooling
