#pragma once
// Hitch absorption: when the frame clock, scaled by the rate, runs more than
// 1/30 s ahead of the motion time, looping motion advances by the lag so loops
// stay in step with the wall clock while one-shot motion is not skipped.

#include "kelp_motion/looping.h"
#include "kelp_motion/store/store.h"

namespace kelp_motion {

class MotionClock {
 public:
  // F: frame clock time; M: motion time plus the driver's offset; r: rate.
  double absorb_hitch(double frame_time, double motion_time, double rate, Loops& loops, const Store& store);
  double lag() const { return lag_; }

 private:
  bool initialised_ = false;
  double last_frame_ = 0.0;
  double last_motion_ = 0.0;
  double lag_ = 0.0;
};

}  // namespace kelp_motion
