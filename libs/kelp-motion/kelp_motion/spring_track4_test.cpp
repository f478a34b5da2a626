#include "kelp_motion/spring_track4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace kelp_motion {
namespace {

// The critically damped spring of 0.3 s written out: (x0 + (v0 + w x0) t) e^(-w t).
float critical(float x0, float v0, float t) {
  const double w = 2 * std::numbers::pi / 0.3;
  return static_cast<float>((x0 + (v0 + w * x0) * t) * std::exp(-w * t));
}

// A window's frame moving from (100, 0, 0, 60) to (0, 0, 0, 100) on 0.3 s
// without bounce: lane 0 is 100 away, lane 3 is 40 away, the others rest.
TEST(SpringTrack4, EndIsTheLatestLaneToSettle) {
  const struct Case {
    const char* what;
    Lanes4 current, target;
    double end;  // seconds after the start, by the closed form above
  } cases[] = {
      {"largest lane decides", {100, 0, 0, 60}, {0, 0, 0, 100}, 0.425846},
      {"a lane below its target", {0, 0, 0, 60}, {0, 0, 0, 100}, 0.376174},
      {"nothing to move", {5, 6, 7, 8}, {5, 6, 7, 8}, 0.0},
  };
  for (const Case& c : cases) {
    const SpringTrack4 t = SpringTrack4::start(std::nullopt, SpringSpec{0.3f, 0.0f}, c.current, c.target, 2.0);
    EXPECT_NEAR(t.end_time - 2.0, c.end, 2e-4) << c.what;
    EXPECT_EQ(t.from, c.current) << c.what;
    EXPECT_EQ(t.velocity, (Lanes4{})) << c.what;
  }
}

TEST(SpringTrack4, SamplesFollowTheSpringAndEndAtTheTargets) {
  const Lanes4 target{0, 0, 0, 100};
  const SpringTrack4 t = SpringTrack4::start(std::nullopt, SpringSpec{0.3f, 0.0f}, {100, 0, 0, 60}, target, 2.0);
  const struct Case {
    double now;
    Lanes4 values;
  } cases[] = {
      {1.0, {100, 0, 0, 60}},  // before the start: the state at release
      {2.0, {100, 0, 0, 60}},
      {2.1, {critical(100, 0, 0.1f), 0, 0, 100 + critical(-40, 0, 0.1f)}},
      {t.end_time, target},  // exactly at the end: the targets
      {9.0, target},
  };
  for (const Case& c : cases)
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(t.sample(c.now).values[i], c.values[i], 1e-3) << c.now << " " << i;
  EXPECT_NEAR(t.sample(2.1).velocities[0], -540.173, 0.05);
  EXPECT_EQ(t.sample(t.end_time).velocities, (Lanes4{}));
}

TEST(SpringTrack4, RetargetingCarriesValueAndVelocity) {
  const SpringTrack4 first = SpringTrack4::start(std::nullopt, SpringSpec{0.3f, 0.0f}, {100, 0, 0, 60}, {0, 0, 0, 100}, 2.0);
  const Track4Sample halfway = first.sample(2.1);
  // The current value given with a previous track is not used: the track's own state is.
  const SpringTrack4 second = SpringTrack4::start(first, SpringSpec{0.3f, 0.0f}, {-1, -1, -1, -1}, {50, 0, 0, 0}, 2.1);
  EXPECT_EQ(second.sample(2.1).values, halfway.values);
  EXPECT_EQ(second.velocity, halfway.velocities);
  // From 38.1 moving at -540 per second toward 50: the closed form with that velocity.
  EXPECT_NEAR(second.sample(2.2).values[0], 50 + critical(halfway.values[0] - 50, halfway.velocities[0], 0.1f), 1e-3);
}

TEST(SpringTrack4, WithoutSpringItJumps) {
  const SpringTrack4 t = SpringTrack4::start(std::nullopt, std::nullopt, {100, 0, 0, 60}, {0, 0, 0, 100}, 2.0);
  EXPECT_FALSE(t.animated);
  EXPECT_EQ(t.end_time, 2.0);
  EXPECT_EQ(t.sample(2.0).values, (Lanes4{0, 0, 0, 100}));
  EXPECT_EQ(t.sample(2.0).velocities, (Lanes4{}));
}

}  // namespace
}  // namespace kelp_motion
