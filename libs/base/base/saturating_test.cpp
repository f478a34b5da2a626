/*
 * Runs the saturating sum, difference and floating-point conversion over tables of operands and
 * expected results, with rows on both sides of the 32-bit limits.
 */
#include "base/saturating.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace base {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// The sign of the second operand picks the end: 0 - kMin would be 2147483648, one past kMax, and
// as kMin is negative the difference stops at kMax.
TEST(Saturating, SumsAndDifferencesStopAtTheEnds) {
  const struct {
    std::int32_t a, b, sum, difference;
  } cases[] = {
      {2, 3, 5, -1},
      {-7, 4, -3, -11},
      {kMax, 1, kMax, kMax - 1},
      {kMin, -1, kMin, kMin + 1},
      {kMin, 100, kMin + 100, kMin},
      {kMax, -100, kMax - 100, kMax},
      {kMin, kMin, kMin, 0},
      {kMax, kMin, -1, kMax},
      {0, kMin, kMin, kMax},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(add_saturated(c.a, c.b), c.sum) << c.a << " + " << c.b;
    EXPECT_EQ(sub_saturated(c.a, c.b), c.difference) << c.a << " - " << c.b;
  }
}

TEST(Saturating, FloatingPointBecomesTheNearestIntegerTowardZeroInRange) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double v;
    std::int32_t want;
  } cases[] = {
      {2.9, 2}, {-2.9, -2}, {3e9, kMax}, {-3e9, kMin}, {inf, kMax}, {-inf, kMin},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(saturate_cast<std::int32_t>(c.v), c.want) << c.v;
  EXPECT_EQ(saturate_cast<std::uint32_t>(-5.0), 0u);
  // As a float the largest uint32_t rounds up to 4294967296; 5e9f lies above that, so the range
  // check answers before a cast that would be undefined.
  EXPECT_EQ(saturate_cast<std::uint32_t>(5e9f), std::numeric_limits<std::uint32_t>::max());
  EXPECT_EQ(saturate_cast<std::int64_t>(1e19), std::numeric_limits<std::int64_t>::max());
}

}  // namespace
}  // namespace base
