/*
 * Evaluates damped springs in closed form, so the state at a given time needs no stepping. Both
 * solve and segment take their coefficients from one function that picks the damping regime; solve
 * evaluates them at once, while segment stores them with a start and an end for later sampling.
 * Positions are handled as offsets from the goal, so rest is offset 0. The end is the settle time
 * for the caller's thresholds, kept within 0 to 120 s. Decay fills the same segment layout.
 */
#include "kelp_motion/spring.h"

#include <cmath>
#include <limits>

#include "base/fatal.h"
#include "kelp_motion/math.h"

namespace kelp_motion {

SpringSpec SpringSpec::checked(float duration, float bounce) {
  // Both tests are negated comparisons, so a NaN fails them too.
  if (!(duration > 0.0f && duration < 10000.0f)) base::fatal("spring duration must be positive seconds");
  if (!(std::fabs(bounce) < 1.0f)) base::fatal("spring bounce must be in (-1, 1)");
  return {duration, bounce};
}

namespace spring {
namespace {

// The coefficients of one regime, in the segment's layout (c0..c5, kind).
struct Coefficients {
  std::array<float, 6> c{};
  std::uint8_t kind = Segment::Rest;
};

// Critical: offset (c0 + c1 t) e^(-c4 t), velocity (c2 + c3 t) e^(-c4 t). Under: c0 and c2 weigh
// the cosine, c1 and c3 the sine, with decay rate c4 and angular frequency c5. Over: c0 goes with
// the slow rate c2, c1 with the fast rate c3.
Coefficients coefficients(float duration, float bounce, float x0, float v0) {
  const float omega = 6.2831855f / duration;
  // Bounce 0.5 gives a damping ratio of 0.5, bounce -0.5 gives 1 / 0.5 = 2.
  const float zeta = bounce >= 0.0f ? 1.0f - bounce : 1.0f / (1.0f + bounce);
  Coefficients k;
  // Close to 1 the other two regimes would divide by a frequency or a rate difference near 0.
  if (std::fabs(zeta - 1.0f) < 1e-4f) {
    const float b = v0 + omega * x0;
    const float m = b - omega * x0;
    const float kk = -omega * b;
    k.c = {x0, b, m, kk, omega, 0.0f};
    k.kind = Segment::Critical;
  } else if (zeta < 1.0f) {
    const float sigma = omega * zeta;
    const float wd = omega * std::sqrt(1.0f - zeta * zeta);
    const float b = (v0 + sigma * x0) / wd;
    const float m = wd * b - sigma * x0;
    const float kk = -x0 * wd - sigma * b;
    k.c = {x0, b, m, kk, sigma, wd};
    k.kind = Segment::Under;
  } else {
    const float s = std::sqrt(zeta * zeta - 1.0f);
    const float r_fast = (zeta + s) * (-omega);
    const float r_slow = (zeta - s) * (-omega);
    // Solves c1 + c2 = x0 and c1 * r_fast + c2 * r_slow = v0.
    const float c2 = (v0 - x0 * r_fast) / (r_slow - r_fast);
    const float c1 = x0 - c2;
    k.c = {c2, c1, r_slow, r_fast, 0.0f, 0.0f};
    k.kind = Segment::Over;
  }
  return k;
}

// Doubling then 40 bisection steps for the first time after which `settled` holds.
// The doubling stops at 120 s: a motion settled there is still bisected (its end is
// where it settles, not the cap), one that is not ends at the cap.
template <class F>
double search(double first, F settled) {
  if (settled(0.0)) return 0.0;
  double w = first;
  while (!settled(w)) {
    if (w == 120.0) return 120.0;
    w = w * 2.0 <= 120.0 ? w * 2.0 : 120.0;
  }
  double lo = 0.0;
  double hi = w;
  for (int i = 0; i < 40; ++i) {
    const double mid = (lo + hi) / 2.0;
    if (settled(mid)) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  return hi;
}

double settle_time(const Coefficients& k, double ro, double rv) {
  const std::array<double, 6> c{k.c[0], k.c[1], k.c[2], k.c[3], k.c[4], k.c[5]};
  switch (k.kind) {
    case Segment::Critical: {
      const double x0 = c[0], b = c[1], m = c[2], kk = c[3], w0 = c[4];
      // The offset's turning point, where its derivative is zero; -1 means there is none. tv is
      // the same for the velocity.
      const double tp = b == 0.0 ? -1.0 : 1.0 / w0 - x0 / b;
      const double p = tp > 0.0 ? std::fabs((x0 + b * tp) * std::exp(-w0 * tp)) : 0.0;
      const double tv = kk == 0.0 ? -1.0 : 1.0 / w0 - m / kk;
      const double q = tv > 0.0 ? std::fabs((m + kk * tv) * std::exp(-w0 * tv)) : 0.0;
      auto settled = [&](double w) {
        const double e = std::exp(-w0 * w);
        // Until the turning point has passed, its height counts as well. A spring released at
        // offset 0 with some speed is inside the offset threshold at first but still has to swing
        // out.
        const double xo = std::fmax(std::fabs((x0 + b * w) * e), w < tp ? p : 0.0);
        const double vo = std::fmax(std::fabs((m + kk * w) * e), w < tv ? q : 0.0);
        return xo <= ro && vo <= rv;
      };
      return search(std::fmax(1.0 / w0, 0.001), settled);
    }
    case Segment::Under: {
      // The hypotenuse is the amplitude of the oscillation, so A e^(-c4 t) = threshold gives t =
      // ln(A / threshold) / c4. It is negative if both amplitudes start within their thresholds.
      const double a = std::hypot(c[0], c[1]);
      const double v = std::hypot(c[2], c[3]);
      return std::fmax(std::log(a / ro), std::log(v / rv)) / c[4];
    }
    default: {
      // Sums of absolute terms bound offset and speed from above and only fall with time, as
      // search requires.
      const double c2 = c[0], c1 = c[1], rs = c[2], rf = c[3];
      auto settled = [&](double w) {
        const double ef = std::exp(rf * w);
        const double es = std::exp(rs * w);
        return std::fabs(c1) * ef + std::fabs(c2) * es <= ro &&
               std::fabs(c1 * rf) * ef + std::fabs(c2 * rs) * es <= rv;
      };
      return search(std::fmax(-1.0 / rs, 0.001), settled);
    }
  }
}

double clamp_settle(double w) {
  if (!std::isfinite(w)) return 120.0;
  return std::fmin(std::fmax(w, 0.0), 120.0);
}

}  // namespace

State solve(float duration, float bounce, float from, float v0, float goal, float t) {
  const float x0 = from - goal;
  if (v0 == 0.0f && x0 == 0.0f) return {goal + 0.0f, 0.0f};
  const Coefficients k = coefficients(duration, bounce, x0, v0);
  // Infinity is handled before the formulas, where an infinite t times a vanished exponential
  // would give NaN.
  if (t >= std::numeric_limits<float>::infinity()) return {goal + 0.0f, 0.0f};
  // Negative and NaN times both become the moment of release.
  if (!(t > 0.0f)) t = 0.0f;
  const auto& c = k.c;
  switch (k.kind) {
    case Segment::Critical: {
      const float e = math::exp(-c[4] * t);
      return {goal + (c[0] + c[1] * t) * e, (c[3] * t + c[2]) * e};
    }
    case Segment::Under: {
      const float e = math::exp(-c[4] * t);
      const math::SinCos sc = math::sin_cos(t * c[5]);
      return {goal + (c[1] * sc.sin + c[0] * sc.cos) * e, (c[3] * sc.sin + c[2] * sc.cos) * e};
    }
    default: {
      const float es = math::exp(c[2] * t);
      const float ef = math::exp(c[3] * t);
      return {goal + (c[1] * ef + c[0] * es), c[3] * c[1] * ef + c[2] * c[0] * es};
    }
  }
}

Segment segment(float duration, float bounce, double start, float offset, float velocity, float rest_offset,
                float rest_velocity) {
  if (offset == 0.0f && velocity == 0.0f) return Segment::rest();
  const Coefficients k = coefficients(duration, bounce, offset, velocity);
  Segment s;
  s.start = start;
  s.c = k.c;
  s.kind = k.kind;
  s.end = start + clamp_settle(settle_time(k, rest_offset, rest_velocity));
  return s;
}

Segment decay(float rate, double start, float velocity, float rest_offset, float rest_velocity) {
  if (velocity == 0.0f) return Segment::rest();
  // The floor keeps the division finite at rate 0. Rate 4 and velocity 100 give a = -25: the
  // motion starts 25 short of its end.
  const float k = rate > 0.001f ? rate : 0.001f;
  const float a = -velocity / k;
  const double w = std::fmax(std::log(std::fabs(static_cast<double>(a)) / rest_offset),
                             std::log(std::fabs(static_cast<double>(velocity)) / rest_velocity)) /
                   static_cast<double>(k);
  Segment s;
  s.start = start;
  s.kind = Segment::DecayKind;
  s.c = {a, k, 0.0f, 0.0f, 0.0f, 0.0f};
  s.end = start + clamp_settle(w);
  return s;
}

}  // namespace spring
}  // namespace kelp_motion
