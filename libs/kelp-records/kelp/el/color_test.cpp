// Drawing-record colours, the linear-blend alpha and the blend flag.
#include "kelp/el/color.h"

#include <gtest/gtest.h>

#include <thread>

namespace kelp::el {
namespace {

TEST(Srgb, PremultipliedForTarget) {
  const Color c{0.3f, 0.6f, 0.9f, 0.7f};
  const auto plain = premultiplied_for_target(c, false, 1.0f);
  EXPECT_EQ(plain, (std::array<float, 4>{0.3f * 0.7f, 0.6f * 0.7f, 0.9f * 0.7f, 0.7f}));
  // Zero opacity makes a zero, which wipes the colour channels too because they are premultiplied.
  EXPECT_EQ(premultiplied_for_target(c, false, 0.0f), (std::array<float, 4>{0, 0, 0, 0}));
  const float a = 0.7f * 0.5f;
  const auto encoded = premultiplied_for_target(c, true, 0.5f);
  // sRGB encodings of 0.3, 0.6 and 0.9, worked out by hand.
  const std::array<float, 4> want{0.58383f * a, 0.79774f * a, 0.95469f * a, a};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(encoded[i], want[i], 1e-5f) << i;
}

TEST(Srgb, AlphaForLinearBlend) {
  const Color white{1, 1, 1, 0.5f}, black{0, 0, 0, 0.5f};
  const Color on_black = color::alpha_for_linear_blend(white, Color{0, 0, 0, 1});
  // Over black, d is 1 in each channel and t is decode(0.5) = 0.21404, so the fitted alpha is that
  // same number.
  EXPECT_NEAR(on_black.a, 0.21404f, 1e-5f);
  EXPECT_EQ(on_black.r, 1.0f);
  const Color on_white = color::alpha_for_linear_blend(black, Color{1, 1, 1, 0});  // background alpha unread
  // Here d is -1 and t - bc is 0.21404 - 1, so alpha comes out as 1 - 0.21404 = 0.78596.
  EXPECT_NEAR(on_white.a, 0.78596f, 1e-5f);

  struct Case {
    Color f;
    Color bg;
  };
  // Unchanged: nearly opaque, transparent or negative alpha, and a colour equal to its background.
  for (const Case& c : {Case{{0.2f, 0.4f, 0.6f, 0.999f}, {}}, Case{{0.2f, 0.4f, 0.6f, 1.0f}, {}},
                        Case{{0.2f, 0.4f, 0.6f, 0.0f}, {}}, Case{{0.2f, 0.4f, 0.6f, -0.5f}, {}},
                        Case{{0.2f, 0.4f, 0.6f, 0.3f}, {0.2f, 0.4f, 0.6f, 1.0f}}}) {
    // The first four return early on their alpha. In the last, each d is 0, so den stays under its
    // threshold and the given alpha is kept instead of dividing by zero.
    EXPECT_EQ(color::alpha_for_linear_blend(c.f, c.bg), c.f);
  }
}

TEST(BlendFlag, PerThreadAndRestored) {
  EXPECT_TRUE(color::srgb_blend_flag());
  {
    color::BlendFlagScope build(false);
    EXPECT_FALSE(color::srgb_blend_flag());
    bool other_thread = false;
    // The new thread gets its own flag, initially true, whatever this thread has set. Joining
    // first makes the captured bool readable without a race.
    std::thread([&] { other_thread = color::srgb_blend_flag(); }).join();
    EXPECT_TRUE(other_thread);
  }
  EXPECT_TRUE(color::srgb_blend_flag());
  try {
    color::BlendFlagScope build(false);
    // Unwinding runs the scope's destructor before the handler is entered.
    throw 1;
  } catch (int) {
  }
  EXPECT_TRUE(color::srgb_blend_flag());
}

}  // namespace
}  // namespace kelp::el
