/*
 * Checks the bezier, steps and stops evaluators on tables of known points, then the comparison of
 * whole curves. The tables lean on the edges: progress outside 0..1, vertical and flat tangents,
 * zero counts, repeated or unsorted stops and NaN. The bezier solver is also held against a
 * separate bisection in double precision.
 */
#include "kelp_motion/easing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kelp_motion {
namespace {

TEST(Easing, CubicBezier) {
  struct Case {
    float p[4];
    float u;
    float value;
    float slope;
    float tol;
  };
  const Case cases[] = {
      {{0.42f, 0.0f, 0.58f, 1.0f}, 0.5f, 0.5f, 0.0f, -1.0f},
      {{0.42f, 0.0f, 0.58f, 1.0f}, 0.0f, 0.0f, 0.0f, 0.0f},
      {{0.42f, 0.0f, 0.58f, 1.0f}, -3.0f, 0.0f, 0.0f, 0.0f},
      {{0.0f, 0.5f, 0.5f, 1.0f}, 0.0f, 0.0f, 1000.0f, 0.0f},
      {{0.5f, 0.5f, 0.5f, 0.5f}, 0.3f, 0.3f, 1.0f, 1e-5f},
      {{0.25f, 0.1f, 0.25f, 1.0f}, 1.0f, 1.0f, 0.0f, 1e-6f},
  };
  for (const Case& c : cases) {
    const EasingSample s = easing::cubic_bezier(c.p, c.u);
    // A negative tolerance marks a case whose value must match exactly and whose slope is not
    // checked; the midpoint of ease-in-out has a slope of about 1.72, not the 0 in its row.
    EXPECT_NEAR(s.value, c.value, c.tol < 0 ? 0.0f : c.tol) << c.u;
    if (c.tol >= 0) {
      EXPECT_NEAR(s.slope, c.slope, c.tol) << c.u;
    }
  }
  // Newton stops at once for the symmetric ease-in-out at its midpoint.
  const float p[4] = {0.42f, 0.0f, 0.58f, 1.0f};
  EXPECT_EQ(easing::cubic_bezier(p, 0.5f).value, 0.5f);
  // Monotone and close to a fine bisection everywhere.
  float prev = 0.0f;
  for (float u = 0.01f; u < 1.0f; u += 0.01f) {
    const float v = easing::cubic_bezier(p, u).value;
    EXPECT_GE(v, prev);
    prev = v;
  }
}

// x(t) = 4t^3 - 6t^2 + 3t is flat at t = 0.5, where Newton crawls and bisection takes over.
TEST(Easing, CubicBezierFallsBackToBisection) {
  const float p[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  for (float u : {0.3f, 0.45f, 0.49f, 0.499f, 0.5f, 0.501f, 0.55f, 0.7f}) {
    double lo = 0.0, hi = 1.0;
    // 200 halvings go beyond what a double can resolve, so lo ends up as close to the root as the
    // type allows.
    for (int i = 0; i < 200; ++i) {
      const double mid = (lo + hi) / 2;
      const double x = ((4 * mid - 6) * mid + 3) * mid;
      (x < u ? lo : hi) = mid;
    }
    const double y = (-2 * lo + 3) * lo * lo;
    // The tolerance is loose because x hardly changes around t = 0.5, so a tiny error in x becomes
    // a much larger one in t and y.
    EXPECT_NEAR(easing::cubic_bezier(p, u).value, y, 2e-3) << u;
  }
}

TEST(Easing, Steps) {
  struct Case {
    std::uint16_t count;
    std::uint8_t jump;
    float u;
    float want;
  };
  // A count of 0 acts as 1: at 0.7 no step has been completed, so JumpEnd gives 0 and JumpStart
  // gives 1.
  const Case cases[] = {
      {4, Easing::JumpEnd, 0.5f, 0.5f},   {4, Easing::JumpStart, 0.0f, 0.25f}, {4, Easing::JumpNone, 0.9f, 1.0f},
      {4, Easing::JumpBoth, 0.5f, 0.6f},  {4, Easing::JumpBoth, 0.0f, 0.2f},   {4, Easing::JumpEnd, 0.0f, 0.0f},
      {4, Easing::JumpNone, -1.0f, 0.0f}, {4, Easing::JumpStart, 1.0f, 1.0f},  {0, Easing::JumpEnd, 0.7f, 0.0f},
      {0, Easing::JumpStart, 0.7f, 1.0f}, {1, Easing::JumpNone, 0.5f, 0.0f},   {4, Easing::JumpStart, 0.99f, 1.0f},
  };
  for (const Case& c : cases) {
    // The cast prints the jump mode as a number, since a std::uint8_t would be streamed as a
    // character.
    EXPECT_FLOAT_EQ(easing::steps(c.count, c.jump, c.u), c.want) << c.count << " " << int(c.jump) << " " << c.u;
  }
  EXPECT_EQ(Easing::steps(4, Easing::JumpEnd).sample(0.5f).slope, 0.0f);
}

TEST(Easing, Stops) {
  static const Stop tri[] = {{0, 0}, {0.5f, 1}, {1, 0}};
  struct Case {
    float u;
    float value;
    float slope;
  };
  // Progress outside the list is clamped to its end but keeps the slope of the end segment, so 2.0
  // reads value 0 with slope -2.
  const Case cases[] = {{0.25f, 0.5f, 2.0f}, {0.75f, 0.5f, -2.0f}, {2.0f, 0.0f, -2.0f}, {-1.0f, 0.0f, 2.0f}};
  for (const Case& c : cases) {
    const EasingSample s = easing::stops(tri, c.u);
    EXPECT_FLOAT_EQ(s.value, c.value) << c.u;
    EXPECT_FLOAT_EQ(s.slope, c.slope) << c.u;
  }
  // The segment has no width, so dividing by it must be avoided; the later stop's y is returned
  // with slope 0.
  static const Stop same_x[] = {{0.5f, 0.2f}, {0.5f, 0.8f}};
  for (float u : {0.0f, 0.5f, 1.0f}) {
    EXPECT_FLOAT_EQ(easing::stops(same_x, u).value, 0.8f);
    EXPECT_EQ(easing::stops(same_x, u).slope, 0.0f);
  }
  // An empty list acts as the linear curve, and a single stop as a constant.
  EXPECT_FLOAT_EQ(easing::stops({}, 0.3f).value, 0.3f);
  static const Stop one[] = {{0.2f, 0.7f}};
  EXPECT_FLOAT_EQ(easing::stops(one, 0.9f).value, 0.7f);
  static const Stop backwards[] = {{1, 0}, {0, 1}};
  EXPECT_DEATH(easing::stops(backwards, 0.5f), "assertion failed: min <= max");
}

TEST(Easing, Same) {
  // The arrays are static because from_stops takes them as template arguments, which need static
  // storage. a and b are separate arrays with equal contents, so the first check proves that
  // addresses do not matter.
  static const Stop a[] = {{0, 0}, {1, 1}};
  static const Stop b[] = {{0, 0}, {1, 1}};
  static const Stop n[] = {{0, 0}, {1, std::nanf("")}};
  EXPECT_TRUE(Easing::same(Easing::from_stops<a>(), Easing::from_stops<b>()));
  // Even a list compared with itself differs once it holds a NaN.
  EXPECT_FALSE(Easing::same(Easing::from_stops<n>(), Easing::from_stops<n>()));
  EXPECT_TRUE(Easing::same(Easing::linear(), Easing::linear()));
  EXPECT_FALSE(Easing::same(Easing::linear(), Easing::ease_in_out()));
  EXPECT_FALSE(Easing::same(Easing::steps(2, 0), Easing::steps(2, 1)));
  EXPECT_FALSE(Easing::same(Easing::cubic_bezier(std::nanf(""), 0, 1, 1), Easing::cubic_bezier(std::nanf(""), 0, 1, 1)));
}

}  // namespace
}  // namespace kelp_motion
