#pragma once
// The monotonic clock that the runtime's timers read. A test installs a clock
// of its own for the calling thread, so that measured times are exact.

#include <chrono>

namespace kelp::runtime::timing {

using Instant = std::chrono::steady_clock::time_point;

class MonotonicClock {
 public:
  virtual ~MonotonicClock() = default;
  virtual Instant now() const = 0;
};

// Now on the calling thread's clock: the installed one, else the system's
// monotonic clock.
Instant monotonic_now();

// Installs `clock` for the calling thread while it lives; the previous clock
// comes back when it ends.
class ThreadClockScope {
 public:
  explicit ThreadClockScope(const MonotonicClock& clock);
  ThreadClockScope(const ThreadClockScope&) = delete;
  ThreadClockScope& operator=(const ThreadClockScope&) = delete;
  ~ThreadClockScope();

 private:
  const MonotonicClock* previous_;
};

// Milliseconds from `start` to `end`; 0 when the clock went backwards.
double elapsed_ms(Instant start, Instant end);

}  // namespace kelp::runtime::timing
