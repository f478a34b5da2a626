#include "kelp/el/press_tracker.h"

#include <cmath>

namespace kelp::el {

bool follows_as_double(double last_time, float last_x, float last_y, double time, float x, float y, double interval) {
  // Written as "at most" so that a NaN fails every comparison.
  return time - last_time <= interval && std::abs(x - last_x) <= kDoublePressSlop &&
         std::abs(y - last_y) <= kDoublePressSlop;
}

bool PressTracker::press(double now, float px, float py, double interval) {
  const bool completes = has_last && follows_as_double(time, x, y, now, px, py, interval);
  time = now;
  x = px;
  y = py;
  has_last = !completes;
  double_press = completes;
  return !completes;
}

}  // namespace kelp::el
