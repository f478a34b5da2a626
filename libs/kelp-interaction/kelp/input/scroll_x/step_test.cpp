// One frame of horizontal motion: fling momentum and the settle spring.
#include "kelp/input/scroll_x/step.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kelp::input {
namespace {

using commit::scroll_requests::AxisScroll;

constexpr float kStepFrame = 1.0f / 60.0f;

// With no target set, advance takes the momentum branch.
AxisScroll flung(double offset, double max, float velocity) {
  return {.offset = offset, .max = max, .velocity = velocity, .target = std::nullopt};
}

TEST(ScrollXStep, MomentumGlidesByTheDecayedDistance) {
  AxisScroll a = flung(100, 5000, 500);
  scroll_x::advance(a, std::nullopt, kStepFrame);
  // One frame at 500 points per second: 8.19583 points on, 483.592 left.
  EXPECT_NEAR(a.offset - 100, 8.19583, 1e-5);
  ASSERT_TRUE(a.velocity.has_value());
  EXPECT_NEAR(*a.velocity, 483.592f, 1e-3f);
}

// Speed must exceed 1 for a glide to move, so 1.0 and -0.5 only lose their velocity and the offset
// stays exactly 40.
TEST(ScrollXStep, MomentumEndsSlowOrAtAnEnd) {
  struct Case {
    const char* name;
    AxisScroll axis;
    double offset;
  } cases[] = {
      {"at one point per second it stops where it is", flung(40, 100, 1.0f), 40},
      {"a slow fling backwards stops too", flung(40, 100, -0.5f), 40},
      {"reaching the end stops it there", flung(99, 100, 600), 100},
      {"reaching the start stops it there", flung(1, 100, -600), 0},
  };
  for (Case& c : cases) {
    // At 600 points per second a frame covers about 9.8 points, far more than the one point left
    // to either end. The glide drops the velocity there and advance then clamps the offset onto
    // the end.
    scroll_x::advance(c.axis, std::nullopt, kStepFrame);
    EXPECT_EQ(c.axis.offset, c.offset) << c.name;
    EXPECT_FALSE(c.axis.velocity.has_value()) << c.name;
    EXPECT_FALSE(scroll_x::moving(c.axis)) << c.name;
  }
}

// The figures of the first test put the decay k near 2.002 per second, so a glide from 1000 has
// about 1000 / k = 499.5 points to go. It stops once the speed is 1 or less, with about 0.5 left,
// which gives 499.0 after a little over 200 frames.
TEST(ScrollXStep, AFlingRunsOutAboutHalfItsSpeedAway) {
  AxisScroll a = flung(0, 5000, 1000);
  int frames = 0;
  while (scroll_x::moving(a) && frames < 10000) {
    scroll_x::advance(a, std::nullopt, kStepFrame);
    ++frames;
  }
  EXPECT_LT(frames, 300);
  EXPECT_NEAR(a.offset, 499.0, 1.0);  // about half its speed
}

TEST(ScrollXStep, TheSettleSpringRestsOnItsTargetWithinTheRange) {
  struct Case {
    const char* name;
    double max;
    double target;
    double rest;
  } cases[] = {
      {"a target inside the range", 300, 120, 120},
      {"a target beyond a shrunken range rests at its end", 80, 120, 80},
  };
  for (const Case& c : cases) {
    // In the second case each step aims at min(120, 80) = 80, while the stored target stays 120
    // until the spring rests and clears it.
    AxisScroll a{.offset = 0, .max = c.max, .velocity = std::nullopt, .target = c.target};
    scroll_x::advance(a, std::nullopt, kStepFrame);
    EXPECT_GT(a.offset, 0.0) << c.name;
    EXPECT_LT(a.offset, c.rest) << c.name;
    int frames = 1;
    while (scroll_x::moving(a) && frames < 1000) {
      scroll_x::advance(a, std::nullopt, kStepFrame);
      EXPECT_LE(a.offset, c.rest) << c.name;  // no overshoot without bounce
      ++frames;
    }
    // Exact equality holds because settling assigns the target itself once the offset is within
    // 0.1 and the speed below 4.
    EXPECT_EQ(a.offset, c.rest) << c.name;
    EXPECT_FALSE(a.target.has_value()) << c.name;
    // The default spring takes about its duration, not more than a second.
    EXPECT_LT(frames, 60) << c.name;
  }
}

TEST(ScrollXStep, ARequestsOwnSpringIsUsed) {
  AxisScroll quick{.offset = 0, .max = 300, .velocity = std::nullopt, .target = 100.0};
  // Copied before either one advances, so both start alike and only the spring's duration can
  // separate them.
  AxisScroll slow = quick;
  scroll_x::advance(quick, runtime::SpringSpec{.duration = 0.1f, .bounce = 0}, kStepFrame);
  scroll_x::advance(slow, runtime::SpringSpec{.duration = 1.0f, .bounce = 0}, kStepFrame);
  EXPECT_GT(quick.offset, slow.offset);
}

TEST(ScrollXStep, ANaNRangeCountsAsNone) {
  // NaN fails the `max > 0` test, so advance sets the range to 0 before moving, and the offset of
  // 30 is cut to [0, 0].
  AxisScroll a = flung(30, std::numeric_limits<double>::quiet_NaN(), 200);
  scroll_x::advance(a, std::nullopt, kStepFrame);
  EXPECT_EQ(a.max, 0.0);
  EXPECT_EQ(a.offset, 0.0);
}

}  // namespace
}  // namespace kelp::input
