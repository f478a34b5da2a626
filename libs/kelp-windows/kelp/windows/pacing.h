#pragma once
// When a host wakes to draw: the instant its runtime next needs a frame for a
// timed reason, that instant held back to one frame period after the last
// frame, and the next attempt after a draw that obtained no frame texture.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

#include "kelp/windows/any_host.h"

namespace kelp::windows::pacing {

using Nanos = std::chrono::nanoseconds;

inline constexpr Nanos frame_period{16'667'000};
inline constexpr Nanos tick{16'000'000};
inline constexpr Nanos poll{250'000'000};
inline constexpr Nanos backoff_floor{250'000'000};
inline constexpr Nanos backoff_ceiling{2'000'000'000};

// Why a draw obtained no frame texture.
enum class NoFrame : std::uint8_t {
  occluded = 0,  // retried with the idle back-off
  timeout = 1,   // timed out or failed validation: after a tick
  outdated = 2,  // outdated or lost, reconfigured: after a poll
  refused = 3,   // the surface refused its configuration: after a poll
};

// The runtime's times that the deadlines read (runtime seconds from its clock origin).
struct RuntimeTimes {
  std::optional<Instant> clock_origin;
  std::span<const double> wake_deadlines;  // ascending, no duplicates
  std::optional<double> paint_wake;
  double frame_time = 0.0;
  std::optional<double> timer_reference;
};

// The instant a moving host's next frame may be drawn, one frame period after the
// last one started; none once that is past.
inline std::optional<Instant> paced_next(Instant frame_start, Instant now) {
  const Instant due = frame_start + frame_period;
  return now < due ? std::optional<Instant>(due) : std::nullopt;
}

std::optional<Instant> timer_deadline(const RuntimeTimes& rt);
std::optional<Instant> frame_deadline(const RuntimeTimes& rt);

// The next draw attempt after a draw without a frame texture; the occluded
// back-off doubles in place (up to 2 s) with every use.
Instant next_deadline(NoFrame mode, Instant now, Nanos& backoff);

// Runtime seconds as whole nanoseconds (nearest, ties to even); none for
// negative, NaN or too large values.
std::optional<Nanos> to_nanos(double seconds);

}  // namespace kelp::windows::pacing
