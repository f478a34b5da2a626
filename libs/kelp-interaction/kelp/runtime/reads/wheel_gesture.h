#pragma once
// Numbering wheel gestures: the wheel events of one scroll carry one gesture id, and a
// gesture that starts right after the previous one ended continues it.

#include <cstdint>
#include <optional>
#include <string>

namespace kelp::runtime {

// The axis a wheel session scrolls along once it has chosen one.
enum class WheelAxis : std::uint8_t { vertical, horizontal };

struct WheelTarget {
  std::optional<std::string> key;
  std::optional<WheelAxis> axis;  // none: not chosen yet
  // The scroll container native horizontal scrolling took for the session.
  std::optional<std::uint64_t> horizontal_target;
};

struct WheelGesture {
  std::uint64_t id = 0;
  std::uint64_t tracked_id = 0;  // the gesture whose target is being tracked
  bool active = false;
  bool continuing = false;  // the current gesture continued the previous one
  bool ended = false;
  bool phased = false;  // began with an explicit began phase (touchpad)
  std::optional<double> begin_time;
  std::optional<double> last_event_at;  // the last non-zero delta, runtime clock
  double end_time = 0;
  WheelTarget target;
};

// How long after the previous gesture ended a new one may continue it, seconds.
inline constexpr double kWheelContinueWindow = 0.05;

// What the event queue holds when a gesture starts or is abandoned.
struct QueuedWheel {
  bool current_id = false;  // a queued wheel event carries the current id
  bool none = true;         // no wheel event is queued at all
};

// A gesture starts at `now` (runtime seconds); returns its id.
std::uint64_t wheel_begin(WheelGesture& g, double now, QueuedWheel queued);
void wheel_end(WheelGesture& g, double now);
void wheel_cancel(WheelGesture& g, QueuedWheel queued);
// Makes `session` the one the latch and the axis belong to; another session
// starts undecided.
void wheel_adopt(WheelGesture& s, std::uint64_t session);

}  // namespace kelp::runtime
