// The colour module: sRGB transfer and the OKLab conversions both ways.
#include "kelp_motion/color.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

namespace kelp_motion {
namespace {

using color::decode_srgb;
using color::encode_srgb;
using color::from_oklab_linear;

TEST(Srgb, TransferThresholdsAndRoundTrip) {
  EXPECT_NEAR(encode_srgb(0.5f), 0.7354f, 1e-4f);
  EXPECT_NEAR(encode_srgb(0.002f), 0.02584f, 1e-5f);
  EXPECT_NEAR(decode_srgb(0.5f), 0.21404114f, 1e-6f);
  // Both cutoffs belong to the straight segment, so the results equal the plain product and
  // quotient exactly.
  EXPECT_EQ(encode_srgb(0.0031308f), 12.92f * 0.0031308f);
  EXPECT_EQ(decode_srgb(0.04045f), 0.04045f / 12.92f);
  EXPECT_EQ(encode_srgb(-1.0f), -12.92f);  // no clamping below
  EXPECT_GT(encode_srgb(2.0f), 1.0f);      // nor above
  // 0.001 encodes to 0.01292, below the decode cutoff of 0.04045, so the list covers the straight
  // segment in both directions as well as the power curve.
  for (float x : {0.001f, 0.01f, 0.2f, 0.5f, 0.8f, 1.0f}) {
    EXPECT_NEAR(decode_srgb(encode_srgb(x)), x, 1e-6f) << x;
  }
}

TEST(Colour, OklabRoundTripsAndTransparency) {
  const auto white = color::to_oklab(1, 1, 1);
  EXPECT_NEAR(white[0], 1.0f, 1e-4f);
  EXPECT_NEAR(white[1], 0.0f, 1e-4f);
  EXPECT_NEAR(white[2], 0.0f, 1e-4f);
  // The same numbers are read once as sRGB-encoded and once as linear light. The translucent cases
  // show that alpha is multiplied in on writing and divided out on reading.
  const Color srgb_cases[] = {{1, 1, 1, 1}, {0.2f, 0.5f, 0.8f, 1}, {1, 0, 0, 0.5f}, {0.01f, 0.02f, 0.9f, 0.25f}};
  for (const Color& c : srgb_cases) {
    const auto lanes = color::lanes_srgb(c);
    const Color back = value::from_oklab(lanes);
    EXPECT_NEAR(back.r, c.r, 2e-4f);
    EXPECT_NEAR(back.g, c.g, 2e-4f);
    EXPECT_NEAR(back.b, c.b, 2e-4f);
    EXPECT_FLOAT_EQ(back.a, c.a);
    const Color lin = color::from_oklab_linear(color::lanes_linear(c));
    EXPECT_NEAR(lin.r, c.r, 2e-4f);
    EXPECT_NEAR(lin.b, c.b, 2e-4f);
  }
  // This alpha lies under the 0.000001 cutoff, so the nonzero colour lanes are dropped and not
  // divided up into huge values.
  const float clear[] = {0.7f, 0.1f, 0.1f, 0.0000005f};
  EXPECT_EQ(value::from_oklab(clear), Color{});
  EXPECT_EQ(color::from_oklab_linear(clear), Color{});
  const float zero[] = {0, 0, 0, 0};
  EXPECT_EQ(value::from_oklab(zero), Color{});
  const float bright[] = {2.0f, 0.0f, 0.0f, 2.0f};
  EXPECT_EQ(value::from_oklab(bright).a, 1.0f);
}

TEST(Oklab, LinearReadBack) {
  struct Case {
    std::array<float, 4> lanes;
    Color want;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const Case& c : {
           Case{{0.5f, 0.1f, 0.1f, 1e-6f}, {}},           // at the threshold: transparent black
           Case{{0.5f, 0.1f, 0.1f, -0.5f}, {}},           // negative alpha counts as 0
           Case{{0.5f, 0.1f, 0.1f, nan}, {}},             // and so does NaN
           Case{{0.0f, 0.0f, 0.0f, 0.5f}, {0, 0, 0, 0.5f}},  // black stays black
           Case{{nan, 0.0f, 0.0f, 1.0f}, {0, 0, 0, 1.0f}},  // NaN channels become 0
       }) {
    // Exact comparison works because the channels are zeros from the early return, the arithmetic
    // or the clamp, and alpha is passed through. A NaN in the lightness lane spreads to all three
    // channels, so the whole colour turns black while its alpha stays 1.
    EXPECT_EQ(from_oklab_linear(c.lanes), c.want);
  }
  const Color white = from_oklab_linear(std::array<float, 4>{1, 0, 0, 1});
  for (float ch : {white.r, white.g, white.b}) {
    // Rounding in the matrices may leave white slightly off 1, but the clamp keeps it from going
    // above.
    EXPECT_NEAR(ch, 1.0f, 1e-5f);
    EXPECT_LE(ch, 1.0f);
  }
  // Alpha above 1 (a spring overshooting) is read as 1: the lanes are not divided by it.
  EXPECT_EQ(from_oklab_linear(std::array<float, 4>{1, 0, 0, 3}), white);
  // Half-transparent white: the premultiplication is undone.
  const Color half = from_oklab_linear(std::array<float, 4>{0.5f, 0, 0, 0.5f});
  EXPECT_EQ(half.a, 0.5f);
  // 0.5 / 0.5 is exactly 1, so the conversion sees the same lightness as for opaque white.
  EXPECT_EQ(half.r, white.r);
}

// Each call runs in a child process, so the stop does not end the test run. Both readers share one
// check and therefore one message.
TEST(OklabDeathTest, TooFewLanesStops) {
  EXPECT_DEATH(from_oklab_linear(std::array<float, 3>{1, 0, 0}), "index out of bounds: the len is 3 but the index is 3");
  EXPECT_DEATH(value::from_oklab(std::array<float, 3>{1, 0, 0}), "index out of bounds: the len is 3 but the index is 3");
}

}  // namespace
}  // namespace kelp_motion
