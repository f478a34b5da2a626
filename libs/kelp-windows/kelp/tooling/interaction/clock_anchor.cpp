/*
 * Converts monotonic instants to Unix nanoseconds by their distance from one pair of clock
 * readings, so later changes to the wall clock neither shift nor reorder the results.
 */
#include "kelp/tooling/interaction/clock_anchor.h"

namespace kelp::tooling::interaction {

const ClockAnchor& clock_anchor() {
  static const ClockAnchor anchor = [] {
    ClockAnchor a;
    a.instant = std::chrono::steady_clock::now();
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
    a.epoch_nanos = nanos > 0 ? static_cast<U128>(nanos) : 0;
    return a;
  }();
  return anchor;
}

U128 unix_nanos(const ClockAnchor& anchor, std::chrono::steady_clock::time_point t) {
  if (t >= anchor.instant) {
    const auto after = std::chrono::duration_cast<std::chrono::nanoseconds>(t - anchor.instant).count();
    return anchor.epoch_nanos + static_cast<U128>(after);
  }
  // Unsigned subtraction would wrap, so an instant 5 ns before an anchor whose epoch_nanos is 3
  // gives 0 instead of a huge number.
  const auto before = static_cast<U128>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(anchor.instant - t).count());
  return before > anchor.epoch_nanos ? 0 : anchor.epoch_nanos - before;
}

U128 unix_nanos(std::chrono::steady_clock::time_point t) { return unix_nanos(clock_anchor(), t); }

}  // namespace kelp::tooling::interaction
