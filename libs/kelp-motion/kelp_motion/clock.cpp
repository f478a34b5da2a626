/*
 * Sums how far the scaled frame clock has gained on motion time and, once past 1/30 s, hands the
 * whole lag to the repeating loops and counts again from zero.
 */
#include "kelp_motion/clock.h"

namespace kelp_motion {

double MotionClock::absorb_hitch(double f, double m, double r, Loops& loops, const Store& store) {
  constexpr double kLimit = 1.0 / 30.0;
  if (initialised_) {
    const double lag = lag_ + (f - last_frame_) * r - (m - last_motion_);
    // The floor stops motion that runs ahead from storing up credit that would hide a later hitch.
    lag_ = lag > -kLimit ? lag : -kLimit;
  }
  initialised_ = true;
  last_frame_ = f;
  last_motion_ = m;
  if (lag_ <= kLimit) return lag_;
  const double lag = lag_;
  lag_ = 0.0;
  for (auto& [node, loop] : loops) {
    // One-shot sequences keep their timing; only repeating loops catch up.
    if (loop.is_sequence()) continue;
    loop.advance(lag * static_cast<double>(store.clock_rate(node)));
  }
  return lag;
}

}  // namespace kelp_motion
