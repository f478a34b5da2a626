/*
 * Compares the columns with written-out wave tops at two steps, and checks that empty or reversed
 * ranges append nothing and that clip and fade follow the strip's clip source.
 */
#include "kelp/paint/zigzag.h"

#include <gtest/gtest.h>

namespace kelp::paint {
namespace {

TEST(Zigzag, ColumnTopsFollowTheWave) {
  struct Case {
    float step;
    std::vector<float> tops;
  };
  // At step 2, column 5 has index floor(5 / 2) = 2 and so a top of 2 * 2 = 4.
  const std::vector<Case> cases = {
      {1, {0, 1, 2, 2, 1, 0, 0, 1, 2, 2, 1, 0}},
      {2, {0, 0, 2, 2, 4, 4, 4, 4, 2, 2, 0, 0}},
  };
  for (const auto& c : cases) {
    std::vector<draw::Instance> out;
    const ZigzagStrip strip{.step = c.step, .x0 = 7, .y0 = 30, .height = c.step, .color = {1, 0, 0, 1}};
    zigzag_columns(out, strip, 0, 12);
    ASSERT_EQ(out.size(), c.tops.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(out[i].rect, (draw::Vec4{7.0f + static_cast<float>(i), 30 + c.tops[i], 1, c.step}))
          << "step " << c.step << " column " << i;
      EXPECT_EQ(out[i].params, (draw::Vec4{0, 0, 0, 1}));
      EXPECT_EQ(out[i].radii, draw::Vec4{});
    }
  }
}

TEST(Zigzag, EmptyRangeWritesNothing) {
  // Starting with three instances shows that the existing ones are kept as well.
  std::vector<draw::Instance> out(3);
  zigzag_columns(out, {}, 5, 5);
  zigzag_columns(out, {}, 6, 2);
  EXPECT_EQ(out.size(), 3u);
}

TEST(Zigzag, ClipAndFadeWordsComeFromTheSource) {
  std::vector<draw::Instance> out;
  const ClipSource clip{{0, 0, 50, 50}, {4, 0, 0, 0}};
  zigzag_columns(out, {.clip = clip}, 0, 1);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].clip, clip.clip);
  EXPECT_EQ(out[0].fade, clip.fade());
  EXPECT_NE(out[0].fade.x, 0u);
}

}  // namespace
}  // namespace kelp::paint
