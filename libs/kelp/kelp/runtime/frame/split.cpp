// Runtime::frame: on virtual time, a long step is cut at the runtime's wake
// times so that timers and motion behave as they would in real time.

#include <algorithm>
#include <cmath>
#include <optional>

#include "kelp/runtime/frame/total_order.h"
#include "kelp/runtime/runtime.h"

namespace kelp::runtime {

namespace {

// The earlier of the first wake deadline and the motion wake.
std::optional<double> next_due(const Runtime& rt) {
  std::optional<double> due;
  if (!rt.wake_deadlines.empty()) due = rt.wake_deadlines.front();
  if (rt.motion_wake && (!due || total_less(rt.motion_wake->wake_at, *due))) due = rt.motion_wake->wake_at;
  return due;
}

// No two sub-frames end closer than the minimum sub-frame.
double limit_for(const Runtime& rt, double due) {
  const double floor = rt.clock + kMinSubFrame;
  return std::isnan(floor) ? due : total_max(due, floor);
}

double advance_part(double span, double remaining) { return std::isnan(remaining) ? span : std::min(span, remaining); }

}  // namespace

bool Runtime::frame(double advance, double paint_advance) {
  const double span = advance + paint_advance;
  if (!on_virtual_time()) return drive_frame(span, advance, paint_advance);
  const std::optional<double> due = next_due(*this);
  if (!due) return drive_frame(span, advance, paint_advance);
  const double target = clock + span;
  if (!(target > limit_for(*this, *due))) return drive_frame(span, advance, paint_advance);

  // Input waits for the last sub-frame.
  std::vector<QueuedEvent> held = events.take();
  double remaining = advance;
  for (std::optional<double> d = due; d; d = next_due(*this)) {
    const double limit = limit_for(*this, *d);
    if (!(target > limit)) break;
    const double r = limit - clock;
    const double a = advance_part(r, remaining);
    drive_frame(r, a, r - a);
    remaining -= a;
  }
  events.append(std::move(held));
  const double r = target - clock;
  const double a = advance_part(r, remaining);
  return drive_frame(r, a, r - a);
}

}  // namespace kelp::runtime
