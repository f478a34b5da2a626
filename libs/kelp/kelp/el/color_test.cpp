// Colour transfer functions, drawing-record colours, OKLab read-back and the blend flag.
#include "kelp/el/color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

namespace kelp::el {
namespace {

TEST(Srgb, TransferThresholdsAndRoundTrip) {
  EXPECT_EQ(srgb_encode(0.0031308f), 12.92f * 0.0031308f);
  EXPECT_EQ(srgb_decode(0.04045f), 0.04045f / 12.92f);
  EXPECT_EQ(srgb_encode(-1.0f), -12.92f);  // no clamping below
  EXPECT_GT(srgb_encode(2.0f), 1.0f);      // nor above
  for (float x : {0.001f, 0.01f, 0.2f, 0.5f, 0.8f, 1.0f}) {
    EXPECT_NEAR(srgb_decode(srgb_encode(x)), x, 1e-6f) << x;
  }
  EXPECT_NEAR(srgb_decode(0.5f), 0.21404114f, 1e-6f);
}

TEST(Srgb, PremultipliedForTarget) {
  const Color c{0.3f, 0.6f, 0.9f, 0.7f};
  const auto plain = premultiplied_for_target(c, false, 1.0f);
  EXPECT_EQ(plain, (std::array<float, 4>{0.3f * 0.7f, 0.6f * 0.7f, 0.9f * 0.7f, 0.7f}));
  EXPECT_EQ(premultiplied_for_target(c, false, 0.0f), (std::array<float, 4>{0, 0, 0, 0}));
  const float a = 0.7f * 0.5f;
  const auto encoded = premultiplied_for_target(c, true, 0.5f);
  EXPECT_EQ(encoded, (std::array<float, 4>{srgb_encode(0.3f) * a, srgb_encode(0.6f) * a, srgb_encode(0.9f) * a, a}));
}

TEST(Srgb, AlphaForLinearBlend) {
  const Color white{1, 1, 1, 0.5f}, black{0, 0, 0, 0.5f};
  const Color on_black = color::alpha_for_linear_blend(white, Color{0, 0, 0, 1});
  EXPECT_NEAR(on_black.a, 0.21404f, 1e-5f);
  EXPECT_EQ(on_black.r, 1.0f);
  const Color on_white = color::alpha_for_linear_blend(black, Color{1, 1, 1, 0});  // background alpha unread
  EXPECT_NEAR(on_white.a, 0.78596f, 1e-5f);

  struct Case {
    Color f;
    Color bg;
  };
  // Unchanged: nearly opaque, transparent or negative alpha, and a colour equal to its background.
  for (const Case& c : {Case{{0.2f, 0.4f, 0.6f, 0.999f}, {}}, Case{{0.2f, 0.4f, 0.6f, 1.0f}, {}},
                        Case{{0.2f, 0.4f, 0.6f, 0.0f}, {}}, Case{{0.2f, 0.4f, 0.6f, -0.5f}, {}},
                        Case{{0.2f, 0.4f, 0.6f, 0.3f}, {0.2f, 0.4f, 0.6f, 1.0f}}}) {
    EXPECT_EQ(color::alpha_for_linear_blend(c.f, c.bg), c.f);
  }
}

TEST(Oklab, FromOklab) {
  struct Case {
    std::array<float, 4> lanes;
    Color want;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const Case& c : {
           Case{{0.5f, 0.1f, 0.1f, 1e-6f}, {}},           // at the threshold: transparent black
           Case{{0.5f, 0.1f, 0.1f, -0.5f}, {}},           // negative alpha counts as 0
           Case{{0.0f, 0.0f, 0.0f, 0.5f}, {0, 0, 0, 0.5f}},  // black stays black
           Case{{nan, 0.0f, 0.0f, 1.0f}, {0, 0, 0, 1.0f}},  // NaN channels become 0
       }) {
    EXPECT_EQ(from_oklab(c.lanes), c.want);
  }
  const Color white = from_oklab(std::array<float, 4>{1, 0, 0, 1});
  for (float ch : {white.r, white.g, white.b}) {
    EXPECT_NEAR(ch, 1.0f, 1e-5f);
    EXPECT_LE(ch, 1.0f);
  }
  // Alpha above 1 is read as 1: the lanes are not divided by it.
  EXPECT_EQ(from_oklab(std::array<float, 4>{1, 0, 0, 3}), white);
  // Half-transparent white: the premultiplication is undone.
  const Color half = from_oklab(std::array<float, 4>{0.5f, 0, 0, 0.5f});
  EXPECT_EQ(half.a, 0.5f);
  EXPECT_EQ(half.r, white.r);
}

TEST(OklabDeathTest, TooFewLanesStops) {
  EXPECT_DEATH(from_oklab(std::array<float, 3>{1, 0, 0}), "index out of bounds: the len is 3 but the index is 3");
}

TEST(BlendFlag, PerThreadAndRestored) {
  EXPECT_TRUE(color::srgb_blend_flag());
  {
    color::BlendFlagScope build(false);
    EXPECT_FALSE(color::srgb_blend_flag());
    bool other_thread = false;
    std::thread([&] { other_thread = color::srgb_blend_flag(); }).join();
    EXPECT_TRUE(other_thread);
  }
  EXPECT_TRUE(color::srgb_blend_flag());
  try {
    color::BlendFlagScope build(false);
    throw 1;
  } catch (int) {
  }
  EXPECT_TRUE(color::srgb_blend_flag());
}

}  // namespace
}  // namespace kelp::el
