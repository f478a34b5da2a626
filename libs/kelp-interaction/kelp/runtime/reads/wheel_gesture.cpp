/*
 * Decides whether a wheel scroll keeps the previous gesture's id or gets a new one, measuring the
 * pause from the time wheel_end stamped.
 */
#include "kelp/runtime/reads/wheel_gesture.h"

namespace kelp::runtime {
namespace {

// A gesture that was itself a continuation can't be continued; otherwise a tracked target or a
// queued event must tie it to the current id.
bool may_continue(const WheelGesture& g, const QueuedWheel& queued) {
  if (g.continuing) return false;
  if (g.tracked_id == g.id) return g.target.axis.has_value() || g.target.key.has_value() || queued.current_id;
  return queued.current_id;
}

void forget_target(WheelGesture& g) {
  g.tracked_id = g.id;
  g.target = WheelTarget{};
}

}  // namespace

std::uint64_t wheel_begin(WheelGesture& g, double now, QueuedWheel queued) {
  if (may_continue(g, queued) && g.ended && now - g.end_time <= kWheelContinueWindow) {
    g.continuing = true;
  } else {
    ++g.id;
    g.continuing = false;
    // While events are queued the old target stays, so tracked_id may differ from id.
    if (queued.none) forget_target(g);
  }
  g.active = true;
  g.phased = true;
  g.ended = false;
  g.begin_time = now;
  return g.id;
}

void wheel_end(WheelGesture& g, double now) {
  g.ended = true;
  g.end_time = now;
}

void wheel_cancel(WheelGesture& g, QueuedWheel queued) {
  ++g.id;
  g.begin_time.reset();
  g.active = false;
  // Clearing this makes the next wheel_begin take a new id.
  g.ended = false;
  if (queued.none) forget_target(g);
}

void wheel_adopt(WheelGesture& s, std::uint64_t session) {
  if (s.tracked_id == session) return;
  s.tracked_id = session;
  s.target = WheelTarget{};
}

}  // namespace kelp::runtime
