/*
 * Pins down the conversion between 16-bit samples and floats: exact scaling, rounding and clamping
 * at the edges, and a lossless round trip for all 65536 values.
 */
#include "talvo_audio/pcm/sample.h"

#include <gtest/gtest.h>

namespace talvo_audio::pcm {
namespace {

TEST(Sample, IntegerToFloatIsExactPowerOfTwoScaling) {
  EXPECT_EQ(to_float(-32768), -1.0f);
  EXPECT_EQ(to_float(16384), 0.5f);
  EXPECT_LT(to_float(32767), 1.0f);
}

TEST(Sample, FloatToIntegerRoundsHalvesAwayAndClamps) {
  struct Case {
    float in;
    std::int16_t out;
  };
  // 1.0 scales to 32768, one past the largest sample, so it must clamp to 32767.
  const Case cases[] = {
      {1.0f, 32767},           {-1.0f, -32768},         {2.5f, 32767},  {-7.0f, -32768},
      {0.5f / 32768, 1},       {-0.5f / 32768, -1},     {0.49f / 32768, 0}, {1.5f / 32768, 2},
      {0.25f, 8192},           {std::nanf(""), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(from_float(c.in), c.out) << c.in;
}

TEST(Sample, RoundTripKeepsEveryValue) {
  // The counter is an int because an int16_t could never exceed 32767 to end the loop.
  for (int s = -32768; s <= 32767; ++s) {
    ASSERT_EQ(from_float(to_float(static_cast<std::int16_t>(s))), s);
  }
}

}  // namespace
}  // namespace talvo_audio::pcm
