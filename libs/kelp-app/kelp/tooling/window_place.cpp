#include "kelp/tooling/window_place.h"

#include <array>
#include <cmath>

#include "kelp/runtime/runtime.h"

namespace kelp::tooling::headless {
namespace {

// A window move as the host reports it: the content origin in device pixels.
void move_to(runtime::Runtime& rt, double x, double y) {
  const double s = rt.scale;
  rt.input.device_origin = std::array<std::int32_t, 2>{static_cast<std::int32_t>(std::lround(x * s)),
                                                        static_cast<std::int32_t>(std::lround(y * s))};
}

}  // namespace

void place_at_start(runtime::Runtime& rt, const desktop::displays::DisplayLayout& layout) {
  const desktop::displays::VirtualDisplay& d = desktop::displays::primary(layout);
  move_to(rt, d.x + std::round((d.width - rt.viewport[0]) / 2), d.y + std::round((d.height - rt.viewport[1]) / 2));
}

}  // namespace kelp::tooling::headless
