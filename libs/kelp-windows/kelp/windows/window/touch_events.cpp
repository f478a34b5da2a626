// The window host's touch input: each event of the window's touch screen, in window
// points and in seconds since the process's first touch, goes to the runtime's touch
// scrolling, which presses, drags or scrolls and flings.

#include <chrono>

#include "kelp/input/touch/touch.h"
#include "kelp/runtime/runtime.h"
#include "kelp/windows/window/host.h"

namespace kelp::windows {
namespace {

input::touch::Phase phase_of(platform::TouchPhase p) {
  switch (p) {
    case platform::TouchPhase::Started: return input::touch::Phase::Began;
    case platform::TouchPhase::Moved: return input::touch::Phase::Moved;
    case platform::TouchPhase::Ended: return input::touch::Phase::Ended;
    case platform::TouchPhase::Cancelled: break;
  }
  return input::touch::Phase::Cancelled;
}

// Seconds on a monotonic clock from the first touch event the process saw.
double touch_clock() {
  using Clock = std::chrono::steady_clock;
  static const Clock::time_point origin = Clock::now();
  return std::chrono::duration<double>(Clock::now() - origin).count();
}

}  // namespace

void WindowHost::on_touch(const platform::Touch& touch, std::optional<double> time) {
  runtime::Runtime& rt = *runtime_;
  const float to_points = rt.scale > 0 ? 1.0f / rt.scale : 1.0f;
  input::touch::handle(rt, touch.id, phase_of(touch.phase), static_cast<float>(touch.x) * to_points,
                       static_cast<float>(touch.y) * to_points, time.value_or(touch_clock()));
  apply_cursor();
  request_redraw();
}

}  // namespace kelp::windows
