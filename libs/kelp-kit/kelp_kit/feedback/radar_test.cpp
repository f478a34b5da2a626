/*
 * Pins the generated dot table: grid positions, phases, resting opacities, the sharing of keyframe
 * lists and one complete curve. Dots are stored row by row, five to a row, so index i is column i
 * % 5 of row i / 5 and index 12 is the centre. The tests read one table, built on the first call,
 * and compare list addresses to tell the classes apart.
 */
#include <gtest/gtest.h>

#include <set>

#include "kelp_kit/feedback/radar.h"

namespace kelp_kit::feedback::radar {
namespace {

TEST(KitRadarTest, TheCentreDotRestsWithoutKeyframes) {
  const std::vector<RadarDot>& dots = DOTS();
  ASSERT_EQ(dots.size(), 25u);
  const RadarDot& centre = dots[12];
  EXPECT_EQ(centre.x, 7);
  EXPECT_EQ(centre.y, 7);
  EXPECT_EQ(centre.keyframes, nullptr);
  // The centre rests at the first afterglow level: 0.2 + 0.8 * 0.55 = 0.64.
  EXPECT_FLOAT_EQ(centre.static_opacity, 0.64f);
  EXPECT_FLOAT_EQ(centre.start_opacity, 0.64f);
}

TEST(KitRadarTest, DotsSitOnTheGridWithTheirPhases) {
  const std::vector<RadarDot>& dots = DOTS();
  for (std::size_t i = 0; i < dots.size(); ++i) {
    EXPECT_EQ(dots[i].x, 3 * static_cast<float>(i % 5) + 1) << i;
    EXPECT_EQ(dots[i].y, 3 * static_cast<float>(i / 5) + 1) << i;
    EXPECT_EQ(dots[i].size, 2);
    EXPECT_EQ(dots[i].period, 1.8f);
    EXPECT_EQ(dots[i].extra, 60.0f);
  }
  // Phases run clockwise from straight up: 13 and 14 lie right of the centre at a quarter turn, 22
  // below it at a half, 10 and 11 left of it at three quarters.
  const struct {
    std::size_t index;
    float phase;
  } phases[] = {{2, 0.0f}, {13, 0.25f}, {14, 0.25f}, {22, 0.5f}, {10, 0.75f}, {11, 0.75f}};
  for (const auto& k : phases) EXPECT_FLOAT_EQ(dots[k.index].phase, k.phase) << k.index;
}

TEST(KitRadarTest, StartOpacitiesFollowTheStillSweep) {
  // The sweep stands at 0.22 of a turn. The dots at 0.25 are within half a gap of it and fully
  // lit, those it has recently passed at the upper right are fading, and those it has yet to reach
  // stay at the floor of 0.2.
  const float expected[25] = {0.225f, 0.254f, 0.337f, 0.496f, 0.591f,  //
                              0.208f, 0.225f, 0.337f, 0.591f, 0.831f,  //
                              0.2f,   0.2f,   0.64f,  1.0f,   1.0f,    //
                              0.2f,   0.2f,   0.2f,   0.2f,   0.2f,    //
                              0.2f,   0.2f,   0.2f,   0.2f,   0.2f};
  const std::vector<RadarDot>& dots = DOTS();
  for (std::size_t i = 0; i < 25; ++i) {
    EXPECT_FLOAT_EQ(dots[i].start_opacity, expected[i]) << i;
    EXPECT_EQ(dots[i].static_opacity, dots[i].start_opacity) << i;
  }
}

TEST(KitRadarTest, FiveClassesShareTheirKeyframeLists) {
  std::set<const Keyframes*> lists;
  for (const RadarDot& dot : DOTS()) {
    if (!dot.keyframes) continue;
    lists.insert(dot.keyframes.get());
    const Keyframes& k = *dot.keyframes;
    ASSERT_GE(k.size(), 2u);
    // Each curve is fully lit at both ends, so the loop restarts without a jump.
    EXPECT_EQ(k.front().x, 0);
    EXPECT_EQ(k.front().y, 1);
    EXPECT_EQ(k.back().x, 1);
    EXPECT_EQ(k.back().y, 1);
    for (std::size_t i = 1; i < k.size(); ++i) EXPECT_LE(k[i - 1].x, k[i].x);
  }
  // The inner ring's dots are evenly spaced, 0.125 of a turn apart, and form one class. The outer
  // ring has gaps of 0.074 and 0.051, which pair up behind and ahead in four ways.
  EXPECT_EQ(lists.size(), 5u);
  EXPECT_EQ(&DOTS(), &DOTS());
}

TEST(KitRadarTest, TheNarrowestClassFlaresAndFadesAlongTheAfterglow) {
  const Keyframes* narrow = nullptr;
  for (const RadarDot& dot : DOTS()) {
    // Picks out the class with gaps of 0.051 on both sides by its edges: lit until 5.1 / 2 = 2.55
    // percent, and faded out at 100 - 2.55 - 1.5 = 95.95 percent.
    if (dot.keyframes && dot.keyframes->size() > 1 && (*dot.keyframes)[1].x == 0.0255f &&
        dot.keyframes->back().x == 1 && (*dot.keyframes)[dot.keyframes->size() - 3].x == 0.9595f) {
      narrow = dot.keyframes.get();
    }
  }
  ASSERT_NE(narrow, nullptr);
  // The curve joins the afterglow at 2.55 + 1.5 = 4.05 percent, so the afterglow points at 0 and 4
  // percent are left out and the next one kept is at 8.
  const std::vector<std::pair<float, float>> expected = {
      {0, 1},        {0.0255f, 1},   {0.0405f, 0.634f}, {0.08f, 0.611f}, {0.12f, 0.558f}, {0.16f, 0.463f},
      {0.2f, 0.369f}, {0.24f, 0.305f}, {0.28f, 0.263f},  {0.32f, 0.236f}, {0.36f, 0.218f}, {0.4f, 0.207f},
      {0.44f, 0.202f}, {0.48f, 0.2f},  {0.9595f, 0.2f},  {0.9745f, 1},    {1, 1}};
  ASSERT_EQ(narrow->size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_FLOAT_EQ((*narrow)[i].x, expected[i].first) << i;
    EXPECT_FLOAT_EQ((*narrow)[i].y, expected[i].second) << i;
  }
}

}  // namespace
}  // namespace kelp_kit::feedback::radar
