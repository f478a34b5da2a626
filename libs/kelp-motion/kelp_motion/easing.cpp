/*
 * Evaluates easing curves as a value with its slope and compares curves by content. Easing::sample
 * picks the evaluator by kind, and linear curves pass the progress through with slope 1. Bezier
 * curves need the curve parameter solved from the progress first, while steps and stops are
 * computed directly. A stops list must be sorted by x, because the segment is found by binary
 * search.
 */
#include "kelp_motion/easing.h"

#include <cmath>

#include "base/fatal.h"

namespace kelp_motion {
namespace easing {

EasingSample cubic_bezier(const float (&p)[4], float u) {
  // Polynomial coefficients with the end points fixed at (0, 0) and (1, 1). For x points 0.42 and
  // 0.58 they are cx 1.26, bx -0.78 and ax 0.52, so x(0.5) is 0.5.
  const float cx = 3.0f * p[0];
  const float bx = 3.0f * (p[2] - p[0]) - cx;
  const float ax = 1.0f - cx - bx;
  const float cy = 3.0f * p[1];
  const float by = 3.0f * (p[3] - p[1]) - cy;
  const float ay = 1.0f - cy - by;
  auto x = [&](float t) { return ((ax * t + bx) * t + cx) * t; };
  auto y = [&](float t) { return ((ay * t + by) * t + cy) * t; };
  auto dx = [&](float t) { return (3.0f * ax * t + 2.0f * bx) * t + cx; };
  auto dy = [&](float t) { return (2.0f * by + 3.0f * ay * t) * t + cy; };

  float t;
  float value;
  if (u <= 0.0f) {
    t = 0.0f;
    value = 0.0f;
  } else if (u >= 1.0f) {
    t = 1.0f;
    value = 1.0f;
  } else {
    t = u;
    bool solved = false;
    for (int i = 0; i < 8; ++i) {
      const float e = x(t) - u;
      if (std::fabs(e) < 1e-7f) {
        solved = true;
        break;
      }
      const float d = dx(t);
      // A nearly flat x would throw the Newton step far away; leaving unsolved hands over to
      // bisection.
      if (std::fabs(d) < 1e-6f) break;
      t = t - e / d;
    }
    if (!solved) {
      float lo = 0.0f;
      float hi = 1.0f;
      // Newton may have left 0..1, so bisection starts afresh from u inside the full bracket.
      t = u;
      for (int i = 0; i < 40; ++i) {
        const float xt = x(t);
        if (std::fabs(xt - u) < 1e-7f) break;
        if (xt < u) {
          lo = t;
        } else {
          hi = t;
        }
        t = (lo + hi) / 2.0f;
      }
    }
    value = y(t);
  }
  const float sx = dx(t);
  const float sy = dy(t);
  float slope;
  if (std::fabs(sx) < 1e-6f) {
    // NaN is tested first, as it fails both comparisons below and would come out as -1000.
    if (std::isnan(sy)) {
      slope = sy;
    } else if (sy == 0.0f) {
      slope = 0.0f;
    } else {
      // A vertical tangent has no finite slope, so it is capped at 1000 with the sign of dy.
      slope = sy > 0.0f ? 1000.0f : -1000.0f;
    }
  } else {
    slope = sy / sx;
  }
  return {value, slope};
}

float steps(std::uint16_t count, std::uint8_t jump, float u) {
  if (u >= 1.0f) return 1.0f;
  if (u <= 0.0f && (jump == Easing::JumpEnd || jump == Easing::JumpNone)) return 0.0f;
  const float n = static_cast<float>(count < 1 ? 1 : count);
  // With count 4 and u 0.5, s is 2: JumpStart gives 3/4, JumpEnd 2/4, JumpNone 2/3 and JumpBoth
  // 3/5.
  const float s = std::floor((u > 0.0f ? u : 0.0f) * n);
  float num;
  float div;
  switch (jump) {
    case Easing::JumpStart:
      num = s + 1.0f;
      div = n;
      break;
    case Easing::JumpEnd:
      num = s;
      div = n;
      break;
    case Easing::JumpNone:
      num = s;
      // The lower bound of 1 avoids dividing by zero when JumpNone has a single step.
      div = n - 1.0f > 1.0f ? n - 1.0f : 1.0f;
      break;
    default:
      num = s + 1.0f;
      div = n + 1.0f;
      break;
  }
  if (num > div) num = div;  // a NaN numerator is kept
  float r = num / div;
  if (r < 0.0f) r = 0.0f;
  if (r > 1.0f) r = 1.0f;
  return r;
}

EasingSample stops(std::span<const Stop> list, float u) {
  if (list.empty()) return {u, 1.0f};
  if (list.size() == 1) return {list[0].y, 0.0f};
  const float lo = list.front().x;
  const float hi = list.back().x;
  // Written as a negation so that a NaN end stops the program too.
  if (!(lo <= hi)) base::fatal("assertion failed: min <= max");
  if (u < lo) u = lo;
  if (u > hi) u = hi;
  // b = number of stops with x <= u
  std::size_t first = 0;
  std::size_t len = list.size();
  while (len > 0) {
    const std::size_t half = len / 2;
    if (list[first + half].x <= u) {
      first += half + 1;
      len -= half + 1;
    } else {
      len = half;
    }
  }
  std::size_t d = first;
  if (d < 1) d = 1;
  // At the right end b equals the list size, so the last segment is used and its slope reported.
  if (d > list.size() - 1) d = list.size() - 1;
  const Stop a = list[d - 1];
  const Stop b = list[d];
  // Stops that share an x form a jump, and the later y wins.
  if (b.x - a.x <= 0.0f) return {b.y, 0.0f};
  const float slope = (b.y - a.y) / (b.x - a.x);
  return {(u - a.x) * slope + a.y, slope};
}

}  // namespace easing

EasingSample Easing::sample(float u) const {
  switch (kind) {
    case CubicBezier:
      return easing::cubic_bezier(points, u);
    case Steps:
      return {easing::steps(count, jump, u), 0.0f};
    case Stops:
      return easing::stops(stops, u);
    default:
      return {u, 1.0f};
  }
}

bool Easing::same(const Easing& a, const Easing& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case CubicBezier:
      for (int i = 0; i < 4; ++i) {
        // Comparing with == keeps NaN unequal to itself and treats -0 and 0 as equal.
        if (!(a.points[i] == b.points[i])) return false;
      }
      return true;
    case Steps:
      return a.count == b.count && a.jump == b.jump;
    case Stops:
      if (a.stops.size() != b.stops.size()) return false;
      for (std::size_t i = 0; i < a.stops.size(); ++i) {
        if (!(a.stops[i].x == b.stops[i].x) || !(a.stops[i].y == b.stops[i].y)) return false;
      }
      return true;
    default:
      return true;
  }
}

}  // namespace kelp_motion
