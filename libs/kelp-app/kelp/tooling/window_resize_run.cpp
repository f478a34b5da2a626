/*
 * Turns a window's resize request into a motion and writes its frames back to the runtime. take
 * collects a request, bounds its target with held_on and starts the motion; step samples that
 * motion at the given time and sets origin and size. Between calls the window's position stays in
 * rt.input.device_origin, in device pixels, while the motion works in points.
 */
#include "kelp/tooling/window_resize_run.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "kelp/runtime/runtime.h"
#include "kelp/tooling/desktop/placement_request.h"
#include "kelp/windows/window/runtime_glue.h"

namespace kelp::tooling::headless {
namespace {

namespace displays = desktop::displays;

// The window's frame in points of the global space: its origin as the run
// placed it, its size as the runtime has it.
kelp_motion::Lanes4 frame_of(const runtime::Runtime& rt, const displays::VirtualDisplay& on) {
  const std::array<std::int32_t, 2> origin = rt.input.device_origin.value_or(std::array<std::int32_t, 2>{});
  return {static_cast<float>(origin[0] / on.scale), static_cast<float>(origin[1] / on.scale), rt.viewport[0],
          rt.viewport[1]};
}

}  // namespace

kelp_motion::Lanes4 held_on(const displays::VirtualDisplay& d, kelp_motion::Lanes4 frame, float width,
                            float height) {
  const auto f = [](double v) { return static_cast<float>(v); };
  const float w = std::clamp(width, 1.0f, std::max(f(d.width), 1.0f));
  const float h = std::clamp(height, 1.0f, std::max(f(d.height), 1.0f));
  // The inner max keeps clamp's upper bound from falling below its lower one, which would be
  // undefined. On a display 1000 wide at x 0, a 400 wide window at 800 moves to 600.
  const float x = std::clamp(frame[0], f(d.x), std::max(f(d.x + d.width) - w, f(d.x)));
  const float y = std::clamp(frame[1], f(d.y), std::max(f(d.y + d.height) - h, f(d.y)));
  return {x, y, w, h};
}

bool RunResize::take(runtime::Runtime& rt, double t) {
  const std::optional<commit::apply::ResizeRequest> asked = runtime::take_window_resize(rt);
  if (!asked) return false;
  const displays::VirtualDisplay& on = displays::display_of_window(layout_, rt.input.device_origin);
  const kelp_motion::Lanes4 now = frame_of(rt, on);
  motion_.start(*asked, now, held_on(on, now, asked->width, asked->height), t);
  // A spring first shows at the next step, so the current frame needs no second layout.
  if (asked->spring) return false;
  step(rt, t);
  return true;
}

void RunResize::step(runtime::Runtime& rt, double t) {
  const std::optional<kelp_motion::Lanes4> frame = motion_.frame_at(t);
  if (!frame) return;
  const displays::VirtualDisplay& on = displays::display_of_window(layout_, rt.input.device_origin);
  const displays::DevicePoint at = displays::to_device(on, {.x = (*frame)[0], .y = (*frame)[1]});
  rt.input.device_origin = std::array<std::int32_t, 2>{at.x, at.y};
  // held_on bounds only the target; the sizes on the way there get their one-point minimum here.
  windows::glue::resize(rt, std::max((*frame)[2], 1.0f), std::max((*frame)[3], 1.0f), rt.scale);
}

}  // namespace kelp::tooling::headless
