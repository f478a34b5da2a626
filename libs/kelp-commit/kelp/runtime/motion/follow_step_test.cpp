/*
 * Drives single followers through the step function and checks landing, speed limits, overshoot,
 * level and the fatal checks. Each test sets just the fields that select the branch it wants and
 * leaves the rest at their defaults. The longer tests repeat the step until the follower has had
 * time to arrive, then expect the exact target, since landing assigns it.
 */
#include "kelp/runtime/motion/follow_step.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kelp::runtime::scroll {
namespace {

FollowerSettings settings() {
  return {.level_limit = 24.0f,
          .level_floor = 6.0f,
          .level_fall_rate = 60.0f,
          .pinned_speed_factor = 1.0f,
          .base_duration = 0.3f};
}

TEST(FollowStep, SettlesAndLands) {
  ScrollFollower near;
  // 0.005 away at speed 0.3 is inside both settling bounds, 1/128 and 0.5.
  near.value = 99.995f;
  near.target = 100.0f;
  near.velocity = 0.3f;
  follow_step(near, settings(), false, 1.0f, 0.0f);
  EXPECT_EQ(near.value, 100.0f);
  EXPECT_EQ(near.velocity, 0.0f);

  ScrollFollower jump;
  jump.value = 49.5f;
  jump.target = 80.0f;
  jump.jump_target = 50.0f;
  // With slope 0 the line gives 3 at any extent, which is what the landing adds to the total.
  jump.ramp = SpeedLine{.intercept = 3.0f, .slope = 0.0f};
  follow_step(jump, settings(), false, 1.0f, 0.0f);
  EXPECT_EQ(jump.value, 80.0f);  // lands on the target, not the jump target
  EXPECT_FALSE(jump.jump_target);
  EXPECT_EQ(jump.total, 3.0f);
  EXPECT_FALSE(jump.ramp);
}

TEST(FollowStep, ChaseSpeedLimits) {
  struct Case {
    bool cap;
    float limit;
  };
  // The start gap of 1000 is over 240, so the higher top speed applies unless the cap is on.
  for (const Case c : {Case{false, 960.0f}, Case{true, 450.0f}}) {
    ScrollFollower f;
    f.target = 1000.0f;
    f.chasing = true;
    float fastest = 0.0f;
    for (int i = 0; i < 2000 && f.value < f.target; ++i) {
      const float before = f.value;
      follow_step(f, settings(), c.cap, 1.0f, 0.0f);
      fastest = std::fmax(fastest, (f.value - before) / kFollowStep);
    }
    // The small factor allows for float rounding in the difference of two extents. The lower bound
    // shows that the limit is really approached.
    EXPECT_LE(fastest, c.limit * 1.0001f);
    EXPECT_GT(fastest, c.limit * 0.9f);
    EXPECT_EQ(f.value, 1000.0f);
  }
}

TEST(FollowStep, SpringsNeverOvershoot) {
  // The spring flag and distance matter to the shared mode only; own_spring is chosen before they
  // are looked at. A bounce of 0.6 would swing past the target if the step didn't stop it there.
  for (const FollowMode mode : {FollowMode::shared, FollowMode::own_spring}) {
    ScrollFollower f;
    f.mode = mode;
    f.own_duration = 0.2f;
    f.own_bounce = 0.6f;
    f.spring = true;
    f.distance = 500.0f;
    f.target = 500.0f;
    float prev = f.value;
    for (int i = 0; i < 4000; ++i) {
      follow_step(f, settings(), false, 1.0f, 0.6f);
      EXPECT_LE(f.value, f.target);
      EXPECT_GE(f.value, prev);
      prev = f.value;
    }
    EXPECT_EQ(f.value, 500.0f);
    EXPECT_EQ(f.velocity, 0.0f);
  }
}

TEST(FollowStep, CappedSpringRampsUpItsSpeed) {
  ScrollFollower f;
  // Neither chasing nor spring is set, which leads to the speed-capped spring.
  f.target = 300.0f;
  follow_step(f, settings(), false, 1.0f, 0.0f);
  EXPECT_LE(f.value, 112.5f * std::exp(28.2f * 0.0f) * kFollowStep * 1.0001f);
  for (int i = 0; i < 4000; ++i) follow_step(f, settings(), false, 1.0f, 0.0f);
  EXPECT_EQ(f.value, 300.0f);
}

TEST(FollowStep, TrailingLevelRisesByBoundedSteps) {
  ScrollFollower f;
  f.value = 0.0f;
  f.target = 20.0f;
  f.pinned = true;  // held: neither chase nor far movement dominates the level check
  const FollowerSettings s = settings();
  follow_step(f, s, false, 1.0f, 0.0f);
  // The goal is 24, so the first step gives the full rise allowed for a pinned follower.
  EXPECT_NEAR(f.level, 1.2500001f, 1e-6f);
  ScrollFollower own;
  own.mode = FollowMode::own_spring;
  own.value = 0.0f;
  own.target = 100.0f;
  // The follower's own limit of 3 replaces the settings' 24: the level goes to 2.5, then stops at
  // 3 instead of 5.
  own.level_limit = 3.0f;
  follow_step(own, s, false, 1.0f, 0.0f);
  EXPECT_NEAR(own.level, 2.5000002f, 1e-6f);
  follow_step(own, s, false, 1.0f, 0.0f);
  EXPECT_EQ(own.level, 3.0f);
}

TEST(FollowStep, BadSpringsStop) {
  // Both factors are 0, and so is the duration, despite the 0.05 minimum on the base.
  ScrollFollower f{.speed_scale = 0.0f, .target = 10.0f};
  EXPECT_DEATH(follow_step(f, settings(), false, 0.0f, 0.0f), "spring duration must be positive seconds");
  // Value and target are both 0: the bounce is checked even with nothing to move.
  ScrollFollower g;
  EXPECT_DEATH(follow_step(g, settings(), false, 1.0f, 1.0f), "spring bounce must be in \\(-1, 1\\)");
  ScrollFollower no_scale;  // without a speed scale the duration factor stands alone
  no_scale.target = 10.0f;
  follow_step(no_scale, settings(), false, 1.0f, 0.0f);
  EXPECT_GT(no_scale.value, 0.0f);
}

}  // namespace
}  // namespace kelp::runtime::scroll
