#include "kelp/el/press_tracker.h"

#include <cmath>

namespace kelp::el {

bool PressTracker::press(double when, float px, float py, double interval) {
  // Written as "at most" so that a NaN anywhere fails the test.
  const bool is_double = has_last && when - time <= interval && std::fabs(px - x) <= 4.0f &&
                         std::fabs(py - y) <= 4.0f;
  time = when;
  x = px;
  y = py;
  has_last = !is_double;
  double_press = is_double;
  return !is_double;
}

}  // namespace kelp::el
