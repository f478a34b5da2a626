/*
 * Turns a motion spec into a segment of precomputed coefficients and evaluates that segment at a
 * given time. Segments describe the distance from the goal, so a finished motion has offset 0 and
 * the caller adds the goal back. A new motion is prepared from the offset and velocity sampled
 * from the old one, which keeps value and speed continuous when a goal changes midway.
 */
#include "kelp_motion/segment.h"

#include <cmath>

#include "kelp_motion/math.h"
#include "kelp_motion/spring.h"

namespace kelp_motion {

float MotionSpec::duration() const {
  switch (kind) {
    case Decay:
      // A rate of 4 gives 0.25 s; the floor of 0.001 caps the result at 1000 s and also catches
      // zero, negative and NaN rates.
      return 1.0f / (a > 0.001f ? a : 0.001f);
    case Jump:
      return 0.0f;
    default:
      return a;
  }
}

// Compares just the fields its kind uses, so leftover values in the others cannot make two equal
// motions differ.
bool MotionSpec::same(const MotionSpec& x, const MotionSpec& y) {
  if (x.kind != y.kind) return false;
  switch (x.kind) {
    case Spring:
    case Cubic:
      return x.a == y.a && x.b == y.b;
    case Tween:
      return x.a == y.a && Easing::same(x.easing, y.easing);
    case Decay:
      return x.a == y.a;
    default:
      return true;
  }
}

Segment Segment::from_spec(const MotionSpec& spec, double start, float x, float v, float tolerance,
                           float speed_tolerance) {
  switch (spec.kind) {
    case MotionSpec::Spring:
      return spring::segment(spec.a, spec.b, start, x, v, tolerance, speed_tolerance);
    case MotionSpec::Tween: {
      const float h = spec.a;
      // The negated test also catches a NaN duration. A resting segment has offset 0, so the value
      // is at its goal at once.
      if (!(h > 0.0f) || (x == 0.0f && v == 0.0f)) return rest();
      Segment s;
      s.easing = spec.easing;
      s.start = start;
      s.end = start + static_cast<double>(h);
      s.c = {x, h, 1.0f / h, v, 0.0f, 0.0f};
      s.kind = TweenKind;
      return s;
    }
    case MotionSpec::Decay:
      return spring::decay(spec.a, start, v, tolerance, speed_tolerance);
    case MotionSpec::Cubic: {
      const float h = spec.a;
      // Unlike a tween, a cubic with x and v both 0 is kept, since a nonzero end velocity still
      // makes it move.
      if (!(h > 0.0f)) return rest();
      const float w = spec.b;
      Segment s;
      s.start = start;
      s.end = start + static_cast<double>(h);
      // Solves for the cubic that starts at x with velocity v and reaches offset 0 with velocity w
      // after h. For x = 1, h = 1 and no velocities this gives q2 = -3 and q3 = 2, so the offset
      // at 0.5 is 1 - 0.75 + 0.25 = 0.5.
      const float q2 = (-3.0f * x - h * (w + 2.0f * v)) / (h * h);
      const float q3 = (2.0f * x + h * (w + v)) / (h * h * h);
      s.c = {x, v, q2, q3, h, 0.0f};
      s.kind = CubicKind;
      return s;
    }
    default:
      return rest();
  }
}

SegmentSample Segment::sample(double t) const {
  if (kind == Rest) return {0.0f, 0.0f};
  // Relies on the order of Kind: springs and decays come before tweens and cubics. They only
  // approach the goal, so they are cut to exactly 0 at their end, while the later kinds clamp
  // their time instead.
  if (kind <= DecayKind && t >= end) return {0.0f, 0.0f};
  const double elapsed = t - start;
  // Subtracting in double keeps precision when the clock is large; times before the start read as
  // the starting state.
  const float tau = static_cast<float>(elapsed > 0.0 ? elapsed : 0.0);
  switch (kind) {
    case Under: {
      const float e = math::exp(-c[4] * tau);
      const math::SinCos sc = math::sin_cos(tau * c[5]);
      return {(c[1] * sc.sin + c[0] * sc.cos) * e, (c[3] * sc.sin + c[2] * sc.cos) * e};
    }
    case Critical: {
      const float e = math::exp(-c[4] * tau);
      return {(c[0] + c[1] * tau) * e, (c[2] + c[3] * tau) * e};
    }
    case Over: {
      const float ef = math::exp(c[3] * tau);
      const float es = math::exp(c[2] * tau);
      return {c[1] * ef + c[0] * es, c[3] * c[1] * ef + c[2] * c[0] * es};
    }
    case DecayKind: {
      const float e = math::exp(-c[1] * tau);
      return {c[0] * e, -c[1] * c[0] * e};
    }
    case TweenKind: {
      // A comparison with NaN is false and would select the NaN duration, so that case keeps tau.
      const float tp = std::isnan(c[1]) ? tau : (tau < c[1] ? tau : c[1]);
      const float g = tp * c[2];
      const float u = g < 1.0f ? g : 1.0f;
      const EasingSample ys = easing.sample(u);
      const float om = 1.0f - u;
      // The starting velocity fades out as tp * (1 - u)^2, added to the eased displacement. With v
      // = 100 and h = 0.3, time 0.1 gives 0.1 * 4/9 * 100 = 4.44.
      const float offset = tp * (om * om) * c[3] + (1.0f - ys.value) * c[0];
      const float velocity = (1.0f - 3.0f * u) * om * c[3] - c[2] * (ys.slope * c[0]);
      return {offset, velocity};
    }
    default: {
      const float tp = std::isnan(c[4]) ? tau : (tau < c[4] ? tau : c[4]);
      return {((c[3] * tp + c[2]) * tp + c[1]) * tp + c[0], (3.0f * c[3] * tp + 2.0f * c[2]) * tp + c[1]};
    }
  }
}

// An unchanged goal returns early and leaves the running motion and its spec as they were.
void MotionValue::spring_to(float goal, float duration, float bounce, double t) {
  if (goal == goals[0]) return;
  spec = MotionSpec::spring_or_jump(duration, bounce);
  const SegmentSample s = segments[0].sample(t);
  // Must use the old goal, because the sampled offset is relative to it. At value 0.4, a new goal
  // of 2 starts the next segment from -1.6.
  const float value = s.offset + goals[0];
  goals[0] = goal;
  segments[0] = Segment::from_spec(spec, t, value - goal, s.velocity, rest_offset, rest_velocity);
}

float MotionValue::value_at(double t) const { return goals[0] + segments[0].sample(t).offset; }

}  // namespace kelp_motion
