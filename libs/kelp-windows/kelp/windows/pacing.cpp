#include "kelp/windows/pacing.h"

#include <bit>
#include <cmath>
#include <limits>

#include "base/fatal.h"

namespace kelp::windows::pacing {
namespace {

// The total order of doubles: -NaN < -inf < ... < -0 < +0 < ... < +inf < +NaN.
bool total_less(double a, double b) {
  auto key = [](double v) {
    const auto bits = std::bit_cast<std::int64_t>(v);
    return bits < 0 ? bits ^ std::numeric_limits<std::int64_t>::max() : bits;
  };
  return key(a) < key(b);
}

std::optional<Instant> add(Instant origin, Nanos d) {
  const auto since = std::chrono::duration_cast<Nanos>(origin.time_since_epoch());
  if (d.count() > std::numeric_limits<Nanos::rep>::max() - since.count()) return std::nullopt;
  return origin + d;
}

}  // namespace

std::optional<Nanos> to_nanos(double seconds) {
  if (std::isnan(seconds) || seconds < 0.0) return std::nullopt;
  const double ns = std::nearbyint(seconds * 1e9);  // the default rounding: nearest, ties to even
  if (!(ns < 9223372036854775808.0)) return std::nullopt;
  return Nanos(static_cast<Nanos::rep>(ns));
}

std::optional<Instant> timer_deadline(const RuntimeTimes& rt) {
  if (!rt.clock_origin) return std::nullopt;
  std::optional<double> candidate;
  if (!rt.wake_deadlines.empty()) candidate = rt.wake_deadlines.front();
  if (rt.paint_wake && (!candidate || total_less(*rt.paint_wake, *candidate))) candidate = rt.paint_wake;
  if (!candidate || *candidate < 0.0) return std::nullopt;
  const std::optional<Nanos> d = to_nanos(*candidate);
  if (!d) return std::nullopt;
  return add(*rt.clock_origin, *d);
}

std::optional<Instant> frame_deadline(const RuntimeTimes& rt) {
  const std::optional<Instant> timer = timer_deadline(rt);
  if (!timer) return std::nullopt;
  const double reference = rt.timer_reference.value_or(rt.frame_time);
  const std::optional<Nanos> d = to_nanos(reference);
  if (!d) return timer;
  const std::optional<Instant> last = add(*rt.clock_origin, *d);
  const std::optional<Instant> earliest = last ? add(*last, frame_period) : std::nullopt;
  if (!earliest) return timer;
  return std::max(*timer, *earliest);
}

Instant next_deadline(NoFrame mode, Instant now, Nanos& backoff) {
  Nanos wait{};
  switch (mode) {
    case NoFrame::timeout: wait = tick; break;
    case NoFrame::outdated:
    case NoFrame::refused: wait = poll; break;
    case NoFrame::occluded:
      wait = backoff < backoff_floor ? backoff_floor : std::min(backoff, backoff_ceiling);
      if (backoff.count() > std::numeric_limits<Nanos::rep>::max() / 2) base::fatal("back-off too large to double");
      backoff = std::min(backoff * 2, backoff_ceiling);
      break;
  }
  const std::optional<Instant> at = add(now, wait);
  if (!at) base::fatal("next draw instant out of range");
  return *at;
}

}  // namespace kelp::windows::pacing
