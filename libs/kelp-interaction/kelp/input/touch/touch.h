#pragma once
// Touch scrolling: one finger at a time. Touching down catches
// the scroll container under the finger (its motion stops and it is held) and presses
// the element there; beyond 8 points of travel the touch either drags the content of a
// scroll container with the finger, with a rubber band past its ends, or becomes a
// pointer drag of the pressed element. Lifting the finger hands the container the
// finger's last speed, which the scroll step plays out as a fling
// (`scroll::gesture_momentum_step`).

#include <cstdint>

#include "kelp/window_state/touch_state.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::input::touch {

enum class Phase : std::uint8_t { Began = 0, Moved = 1, Ended = 2, Cancelled = 3 };

// Beyond this travel (points) the gesture is decided.
inline constexpr float kSlop = 8.0f;
// A lift this long (seconds) after the last move leaves no fling.
inline constexpr double kStale = 0.1;
// The fastest fling a lift gives, points per second.
inline constexpr float kMaxFling = 8000.0f;

// One touch event at window point (x, y), `time` in seconds of a monotonic clock.
void handle(window_state::WindowState& rt, std::uint64_t id, Phase phase, float x, float y, double time);

// Where a drag that wants offset `wanted` puts a container whose range ends at `max`:
// the finger's place inside the range, a band that resists more the further it is
// pulled beyond an end and never reaches 300 points past it.
double rubber_band(double wanted, double max);

}  // namespace kelp::input::touch
