#pragma once
// The closed-form damped spring, its settle time and inertial decay.

#include "kelp_motion/segment.h"

namespace kelp_motion {

struct SpringSpec {
  float duration;
  float bounce;
  // Stops the program on a duration outside (0, 10000) s or a bounce outside (-1, 1).
  static SpringSpec checked(float duration, float bounce);
};

namespace spring {

struct State {
  float value;
  float velocity;
};

// A spring released at `from` with `velocity`, pulled to `goal`, t seconds later.
State solve(float duration, float bounce, float from, float velocity, float goal, float t);

// Spring segment with the time after which offset and speed stay within the
// caller's thresholds (at most 120 s after start).
Segment segment(float duration, float bounce, double start, float offset, float velocity, float rest_offset,
                float rest_velocity);

// Inertial decay segment: the goal is where the motion ends (value + v / rate).
Segment decay(float rate, double start, float velocity, float rest_offset, float rest_velocity);

}  // namespace spring
}  // namespace kelp_motion
