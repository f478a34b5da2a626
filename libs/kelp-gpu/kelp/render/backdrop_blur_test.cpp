#include "kelp/render/backdrop_blur.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kelp::render::backdrop_blur {
namespace {

draw::Instance record(draw::Vec4 rect, float radius) {
  return draw::Instance{.rect = rect, .fill = {0, 0, 0, 1}, .params = {radius, 13, 0, 1}, .clip = draw::CLIP_UNBOUNDED};
}

TEST(BackdropBlur, LevelCountsAndCrossfadeFollowTheRadiusTable) {
  struct Case {
    float radius;
    std::uint32_t levels;
    float weight;
  };
  const float w100 = (100.0f * 100.0f - 78.36f * 78.36f) / (156.2f * 156.2f - 78.36f * 78.36f);
  const Case cases[] = {
      {0.5f, 1, 0}, {1.58f, 1, 0}, {4.53f, 1, 1}, {4.54f, 2, (4.54f * 4.54f - 4.53f * 4.53f) / (9.62f * 9.62f - 4.53f * 4.53f)}, {19.51f, 3, 1},
      {100, 6, w100}, {156.2f, 6, 1}, {400, 6, 1},
  };
  for (const Case& c : cases) {
    const LevelChoice got = level_choice(c.radius);
    EXPECT_EQ(got.levels, c.levels) << c.radius;
    EXPECT_NEAR(got.weight, c.weight, 1e-4f) << c.radius;
  }
}

// Regions grow by the blur pad and clamp to the frame; the origin snaps to the coarsest
// level's texel; a record outside the frame gets no plan but takes one of the four places.
TEST(BackdropBlur, FramePlansAtMostFourRecords) {
  const std::vector<std::pair<std::uint32_t, draw::Instance>> effects{
      {1, record({100, 50, 40, 30}, 8)},      // 2 levels, pad min(8, 9.62) x 3 + 2 = 26
      {3, record({-500, -500, 10, 10}, 8)},   // outside: no plan
      {4, draw::Instance{.params = {0, 12, 0, 0}}},  // an effect slot is not a blur
      {5, record({0, 0, 10, 10}, 2)},
      {6, record({0, 0, 10, 10}, 2)},
      {7, record({0, 0, 10, 10}, 2)},         // the fifth blur: dropped
  };
  const FramePlan plan = plan_frame(effects, 400, 300, {0, 0});
  ASSERT_EQ(plan.records.size(), 3u);
  EXPECT_EQ(plan.records[0].instance, 1u);
  EXPECT_EQ(plan.records[0].levels, 2u);
  EXPECT_EQ(plan.records[0].region, (Region{74, 24, 166, 106}));
  EXPECT_EQ(plan.records[0].sx, 72.0f);  // snapped to 8 px
  EXPECT_EQ(plan.records[0].sy, 24.0f);
  EXPECT_EQ(plan.records[2].instance, 6u);
  EXPECT_EQ(plan.records[2].ordinal, 2u);
  EXPECT_EQ(plan.pyramid, (std::array<std::uint32_t, 2>{64, 64}));
  ASSERT_EQ(plan.uniforms.size(), 3 * BLOCK_SIZE);
  Level first_down, weighted;
  std::memcpy(&first_down, plan.uniforms.data() + 7 * SLOT_SIZE, sizeof(Level));
  std::memcpy(&weighted, plan.uniforms.data() + 1 * SLOT_SIZE, sizeof(Level));
  EXPECT_FLOAT_EQ(first_down.map[0], 128.0f / 400.0f);
  EXPECT_FLOAT_EQ(first_down.map[2], 72.0f / 400.0f);
  EXPECT_FLOAT_EQ(first_down.region[0], 74.0f / 400.0f);
  EXPECT_FLOAT_EQ(weighted.w[0], level_choice(8).weight);
  EXPECT_FLOAT_EQ(weighted.region[0], 2.0f / 128.0f);
  EXPECT_FLOAT_EQ(weighted.place[2], 128.0f);
}

// The pyramid grows to what a plan needs and shrinks only past half the frame plus 64.
TEST(BackdropBlur, PyramidGrowsAndShrinksInBands) {
  EXPECT_EQ(pyramid_size({0, 0}, {128, 64}, 1000, 1000), (std::array<std::uint32_t, 2>{128, 64}));
  EXPECT_EQ(pyramid_size({256, 256}, {64, 64}, 1000, 1000), (std::array<std::uint32_t, 2>{256, 256}));
  EXPECT_EQ(pyramid_size({1024, 1024}, {64, 64}, 400, 300), (std::array<std::uint32_t, 2>{320, 256}));
}

TEST(BackdropBlur, PassScissorsCoverTheRegionPlusTwoTexels) {
  const BackdropBlurRecord rec{.region = {74, 24, 166, 106}, .levels = 2, .sx = 72, .sy = 24};
  EXPECT_EQ(pass_scissor(rec, 0, 64, 64), (std::array<std::uint32_t, 4>{0, 0, 49, 43}));
  EXPECT_EQ(pass_scissor(rec, 2, 8, 8), (std::array<std::uint32_t, 4>{0, 0, 8, 8}));
}

}  // namespace
}  // namespace kelp::render::backdrop_blur
