#include "kelp/input/momentum.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kelp::input {
namespace {

using commit::scroll_requests::ContainerScroll;
using window_state::FlingState;
using window_state::TouchAxis;

constexpr commit::NodeId kList = 7;
constexpr float kFrame = 1.0f / 60.0f;

struct Glide {
  int frames = 0;
  MomentumOutcome last = MomentumOutcome::moving;
};

// Steps at a fixed frame time until the gesture stops answering "moving".
Glide run_out(FlingState& g, ContainerScroll& s, double max) {
  Glide r;
  while (r.last == MomentumOutcome::moving && r.frames < 10000) {
    r.last = scroll::gesture_momentum_step(g, kList, TouchAxis::Vertical, &s, max, kFrame);
    ++r.frames;
  }
  return r;
}

FlingState released() { return {.node = kList, .hold = false, .axis = TouchAxis::Vertical}; }

ContainerScroll flung(double offset, float velocity) {
  ContainerScroll s;
  s.y.offset = offset;
  s.y.velocity = velocity;
  return s;
}

TEST(Momentum, OneStepGlidesByTheDecayedDistanceInDoublePrecision) {
  FlingState g = released();
  ContainerScroll s = flung(100, 1000);
  s.moved_by_request = true;
  EXPECT_EQ(scroll::gesture_momentum_step(g, kList, TouchAxis::Vertical, &s, 5000, 0.5f), MomentumOutcome::moving);
  // Half a second at 1000 points per second: 315.928199 points on, 367.5117 left.
  // A glide worked in single precision lands 7e-6 short.
  EXPECT_NEAR(s.y.offset, 415.928199, 1e-6);
  ASSERT_TRUE(s.y.velocity.has_value());
  EXPECT_NEAR(*s.y.velocity, 367.5117f, 1e-3f);
  EXPECT_TRUE(s.moving);
  EXPECT_TRUE(s.moved) << "the scroll report learns that it moved";
  EXPECT_FALSE(s.moved_by_request);
}

TEST(Momentum, ReleaseInsideTheRangeGlidesAboutHalfItsSpeed) {
  FlingState g = released();
  ContainerScroll s = flung(0, 1000);
  const Glide r = run_out(g, s, 5000);
  EXPECT_EQ(r.last, MomentumOutcome::settled);
  EXPECT_EQ(g.axis, TouchAxis::None);
  // The speed falls to 1 point per second or below at frame 208 at 60 Hz, 499.017 points on.
  EXPECT_EQ(r.frames, 208);
  EXPECT_NEAR(s.y.offset, 499.017, 1e-3);
  EXPECT_FALSE(s.y.velocity.has_value()) << "at rest no momentum is left";
}

TEST(Momentum, PulledBeyondTheEndSpringsBackWithoutOvershoot) {
  FlingState g = released();
  ContainerScroll s = flung(540, 0);
  EXPECT_EQ(scroll::gesture_momentum_step(g, kList, TouchAxis::Vertical, &s, 500, kFrame), MomentumOutcome::moving);
  // 40 points past the end, one frame of the return spring: 39.0666 past it, heading
  // back at 103.47 points per second.
  EXPECT_NEAR(s.y.offset, 539.0666, 1e-3);
  ASSERT_TRUE(s.y.velocity.has_value());
  EXPECT_NEAR(*s.y.velocity, -103.47f, 1e-2f);
  double previous = s.y.offset;
  MomentumOutcome last = MomentumOutcome::moving;
  for (int i = 0; i < 600 && last == MomentumOutcome::moving; ++i) {
    last = scroll::gesture_momentum_step(g, kList, TouchAxis::Vertical, &s, 500, kFrame);
    EXPECT_GE(s.y.offset, 500.0);
    EXPECT_LE(s.y.offset, previous);
    previous = s.y.offset;
  }
  EXPECT_EQ(last, MomentumOutcome::settled);
  EXPECT_EQ(s.y.offset, 500.0);  // snapped once within 0.1 points below 1 point per second
  EXPECT_EQ(g.axis, TouchAxis::None);
}

TEST(Momentum, NegativeRangeCountsAsEmpty) {
  FlingState g = released();
  ContainerScroll s = flung(-20, 0);
  run_out(g, s, -50);
  EXPECT_EQ(s.y.max, 0.0);
  EXPECT_EQ(s.y.offset, 0.0);
}

TEST(Momentum, TheHorizontalAxisGlidesItsOwnOffset) {
  FlingState g{.node = kList, .hold = false, .axis = TouchAxis::Horizontal};
  ContainerScroll s;
  s.x.offset = 100;
  s.x.velocity = 1000.0f;
  EXPECT_EQ(scroll::gesture_momentum_step(g, kList, TouchAxis::Horizontal, &s, 5000, 0.5f), MomentumOutcome::moving);
  EXPECT_NEAR(s.x.offset, 415.928199, 1e-6);
  EXPECT_EQ(s.y.offset, 0.0);
  EXPECT_EQ(s.x.max, 5000.0);
}

TEST(Momentum, OnlyTheGesturesContainerAndAxisMove) {
  ContainerScroll s = flung(10, 300);
  struct Case {
    const char* name;
    FlingState g;
    commit::NodeId node;
    TouchAxis axis;
    ContainerScroll* state;
  } cases[] = {
      {"other container", released(), kList + 1, TouchAxis::Vertical, &s},
      {"other axis", released(), kList, TouchAxis::Horizontal, &s},
      {"no gesture", {.node = kList, .hold = false, .axis = TouchAxis::None}, kList, TouchAxis::None, &s},
      {"no scroll state", released(), kList, TouchAxis::Vertical, nullptr},
  };
  for (Case& c : cases) {
    EXPECT_EQ(scroll::gesture_momentum_step(c.g, c.node, c.axis, c.state, 100, kFrame), MomentumOutcome::not_this)
        << c.name;
  }
  EXPECT_EQ(s.y.offset, 10.0);
  EXPECT_EQ(s.y.velocity, 300.0f);
  EXPECT_FALSE(s.moved);
}

TEST(Momentum, HeldContactMarksMovingAndLeavesTheOffset) {
  FlingState g = released();
  g.hold = true;
  ContainerScroll s = flung(30, 800);
  EXPECT_EQ(scroll::gesture_momentum_step(g, kList, TouchAxis::Vertical, &s, 100, kFrame), MomentumOutcome::settled);
  EXPECT_EQ(s.y.offset, 30.0);
  EXPECT_TRUE(s.moving);
  EXPECT_TRUE(s.moved);
  EXPECT_EQ(g.axis, TouchAxis::Vertical);
}

}  // namespace
}  // namespace kelp::input
