#include "base/whole_float.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace base {
namespace {

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// Halves, the float just below a half, signed zeros, the edge of the whole floats,
// infinities and NaN, each against the value written out.
TEST(WholeFloat, EdgeCasesRoundAsWritten) {
  const float below_half = std::nextafter(0.5f, 0.0f);
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float v, round, floor;
  } cases[] = {
      {0.5f, 1.0f, 0.0f},
      {-0.5f, -1.0f, -1.0f},
      {2.5f, 3.0f, 2.0f},
      {-2.5f, -3.0f, -3.0f},
      {below_half, 0.0f, 0.0f},
      {-below_half, -0.0f, -1.0f},
      {0.0f, 0.0f, 0.0f},
      {-0.0f, -0.0f, -0.0f},
      {-0.3f, -0.0f, -1.0f},
      {-1.0f, -1.0f, -1.0f},
      {8388607.5f, 8388608.0f, 8388607.0f},
      {-8388607.5f, -8388608.0f, -8388608.0f},
      {16777216.0f, 16777216.0f, 16777216.0f},
      {inf, inf, inf},
      {-inf, -inf, -inf},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bits(round_half_away(c.v)), bits(c.round)) << c.v;
    EXPECT_EQ(bits(floor_whole(c.v)), bits(c.floor)) << c.v;
  }
  EXPECT_TRUE(std::isnan(round_half_away(std::numeric_limits<float>::quiet_NaN())));
  EXPECT_TRUE(std::isnan(floor_whole(std::numeric_limits<float>::quiet_NaN())));
}

// Bit for bit as the standard library over a sweep of the whole float range: every
// 251st bit pattern, both signs, denormals and the fractional floats near zero included.
TEST(WholeFloat, AgreesWithTheStandardLibraryBitForBit) {
  std::uint64_t compared = 0;
  for (std::uint64_t b = 0; b <= 0xFFFFFFFFull; b += 251) {
    const float v = std::bit_cast<float>(static_cast<std::uint32_t>(b));
    if (std::isnan(v)) continue;
    ASSERT_EQ(bits(round_half_away(v)), bits(std::round(v))) << v;
    ASSERT_EQ(bits(floor_whole(v)), bits(std::floor(v))) << v;
    ++compared;
  }
  EXPECT_GT(compared, 16'000'000u);
}

}  // namespace
}  // namespace base
