#pragma once
// Motion specs and prepared segments: a closed-form function of the time since
// a motion started that gives a lane's offset from its goal and its velocity.

#include <array>
#include <cstdint>
#include <limits>

#include "kelp_motion/easing.h"

namespace kelp_motion {

struct MotionSpec {
  enum Kind : std::uint32_t { Spring = 0, Tween = 1, Decay = 2, Jump = 3, Cubic = 4 };

  std::uint32_t kind = Jump;
  // Spring: duration, bounce. Tween: duration. Decay: rate. Cubic: duration, end velocity.
  float a = 0.0f;
  float b = 0.0f;
  Easing easing{};

  static MotionSpec spring(float duration, float bounce) { return {Spring, duration, bounce, {}}; }
  static MotionSpec tween(float duration, Easing e) { return {Tween, duration, 0.0f, e}; }
  static MotionSpec decay(float rate) { return {Decay, rate, 0.0f, {}}; }
  static MotionSpec jump() { return {}; }
  static MotionSpec cubic(float duration, float end_velocity) { return {Cubic, duration, end_velocity, {}}; }
  // A spring of exactly 0.000001 s with bounce 0 is how callers ask for no animation.
  static MotionSpec spring_or_jump(float duration, float bounce) {
    return (duration == 0.000001f && bounce == 0.0f) ? jump() : spring(duration, bounce);
  }
  // The motion's length for traces and expected ends: 1/rate for a decay, 0 for a jump.
  float duration() const;
  // Equal as motions (used to compare transitions); NaN makes specs differ.
  static bool same(const MotionSpec& x, const MotionSpec& y);
};

struct SegmentSample {
  float offset;
  float velocity;
};

struct Segment {
  enum Kind : std::uint8_t { Rest = 0, Under = 1, Critical = 2, Over = 3, DecayKind = 4, TweenKind = 5, CubicKind = 6 };

  Easing easing{};
  double start = 0.0;
  double end = -std::numeric_limits<double>::infinity();
  std::array<float, 6> c{};
  std::uint8_t kind = Rest;

  static Segment rest() { return {}; }
  bool is_rest() const { return kind == Rest; }

  // Prepare a segment from displacement x (value - goal) and velocity v.
  static Segment from_spec(const MotionSpec& spec, double start, float x, float v, float tolerance,
                           float speed_tolerance);
  // Offset from the goal and velocity at time t on the lane's clock.
  SegmentSample sample(double t) const;
  // Whether an f64 time is at or past the end (tweens and cubics never cut off).
  bool ended(double t) const { return kind == Rest || t >= end; }
};

// A standalone animated value of up to 16 lanes sharing one spec; the loops'
// intensity and the runtime's single springs use lane 0.
struct MotionValue {
  MotionSpec spec{};
  std::array<Segment, 16> segments{};
  std::array<float, 16> goals{};
  float rest_offset = 1.0f / 1024.0f;
  float rest_velocity = 10.0f / 1024.0f;

  // A value resting at `goal` on lane 0.
  static MotionValue at(float goal) {
    MotionValue v;
    v.goals[0] = goal;
    return v;
  }
  void spring_to(float goal, float duration, float bounce, double t);
  float value_at(double t) const;
};

// The runtime's single animated f32 is the same record.
using SpringValue = MotionValue;

}  // namespace kelp_motion
