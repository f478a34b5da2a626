/*
 * Compares the polynomials with the double-precision library functions, and checks the
 * exponential's cut-offs on both sides of each limit.
 */
#include "kelp_motion/math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace kelp_motion::math {
namespace {

TEST(MathExp, LimitsAndAccuracy) {
  EXPECT_EQ(exp(-90.0f), 0.0f);
  EXPECT_EQ(exp(-87.0001f), 0.0f);
  EXPECT_GT(exp(-87.0f), 0.0f);
  EXPECT_EQ(exp(90.0f), std::numeric_limits<float>::infinity());
  EXPECT_EQ(exp(88.0001f), std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isfinite(exp(88.0f)));
  EXPECT_EQ(exp(0.0f), 1.0f);
  EXPECT_TRUE(std::isnan(exp(std::nanf(""))));
  for (float x = -80.0f; x < 80.0f; x += 0.37f) {
    const double want = std::exp(static_cast<double>(x));
    // The ratio is compared because e^x runs from about 1e-35 to 1e34 here, where one absolute
    // tolerance could not fit.
    EXPECT_NEAR(exp(x) / want, 1.0, 2e-6) << x;
  }
}

TEST(MathSinCos, MatchesLibmInEveryQuadrant) {
  // Forty radians is about 25 quadrants each way, so every swap and sign case is met for negative
  // quadrants too.
  for (float a = -40.0f; a < 40.0f; a += 0.173f) {
    const SinCos sc = sin_cos(a);
    EXPECT_NEAR(sc.sin, std::sin(static_cast<double>(a)), 2e-6) << a;
    EXPECT_NEAR(sc.cos, std::cos(static_cast<double>(a)), 2e-6) << a;
  }
  const SinCos zero = sin_cos(0.0f);
  EXPECT_EQ(zero.sin, 0.0f);
  EXPECT_EQ(zero.cos, 1.0f);
}

}  // namespace
}  // namespace kelp_motion::math
