#include "base/saturating.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace base {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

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

}  // namespace
}  // namespace base
