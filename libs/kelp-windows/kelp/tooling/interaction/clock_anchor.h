#pragma once
// The one relation between the monotonic clock, which frames and
// interactions are measured on, and the wall clock that spans are stamped
// with: taken once for the process, at the first conversion.

#include <chrono>

namespace kelp::tooling::interaction {

__extension__ using U128 = unsigned __int128;

struct ClockAnchor {
  std::chrono::steady_clock::time_point instant;
  U128 epoch_nanos = 0;
};

// The process's anchor; the first call takes it.
const ClockAnchor& clock_anchor();
// Nanoseconds since the Unix epoch of a monotonic instant, floored at 0.
U128 unix_nanos(std::chrono::steady_clock::time_point t);
// The same against a given anchor.
U128 unix_nanos(const ClockAnchor& anchor, std::chrono::steady_clock::time_point t);

}  // namespace kelp::tooling::interaction
