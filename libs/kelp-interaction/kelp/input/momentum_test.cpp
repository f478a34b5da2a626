#include "kelp/input/momentum.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kelp::input {
namespace {

constexpr commit::NodeId kList = 7;
constexpr float kFrame = 1.0f / 60.0f;

struct Glide {
  int frames = 0;
  MomentumOutcome last = MomentumOutcome::moving;
};

// Steps at a fixed frame time until the gesture stops answering "moving".
Glide run_out(window_state::GestureState& g, AxisScroll& s, double max) {
  Glide r;
  while (r.last == MomentumOutcome::moving && r.frames < 10000) {
    r.last = scroll::gesture_momentum_step(g, kList, window_state::GestureAxis::vertical, &s, max, kFrame);
    ++r.frames;
  }
  return r;
}

window_state::GestureState released() { return {.axis = window_state::GestureAxis::vertical, .held = false, .container = kList}; }

TEST(Momentum, OneStepGlidesByTheDecayedDistance) {
  window_state::GestureState g = released();
  AxisScroll s{.offset = 100, .velocity = 1000};
  EXPECT_EQ(scroll::gesture_momentum_step(g, kList, window_state::GestureAxis::vertical, &s, 5000, 0.5f), MomentumOutcome::moving);
  // f = e^(-2.002 * 0.5): x += (1 - f) * 1000 / 2.002, v = f * 1000.
  const double f = std::exp(-2.002 * 0.5);
  EXPECT_NEAR(s.offset, 100 + (1 - f) * 1000 / 2.002, 1e-9);
  EXPECT_NEAR(s.offset, 415.928, 1e-3);
  EXPECT_NEAR(s.velocity, 367.511f, 1e-3f);
  EXPECT_TRUE(s.moving);
  EXPECT_TRUE(s.moved);
}

TEST(Momentum, ReleaseInsideTheRangeGlidesAboutHalfItsSpeed) {
  window_state::GestureState g = released();
  AxisScroll s{.offset = 0, .velocity = 1000};
  const Glide r = run_out(g, s, 5000);
  EXPECT_EQ(r.last, MomentumOutcome::settled);
  EXPECT_EQ(g.axis, window_state::GestureAxis::none);
  // Speed falls below 1 point per second after ln(1000) / 2.002 s, frame 208 at 60 Hz.
  EXPECT_EQ(r.frames, 208);
  EXPECT_LE(std::fabs(s.velocity), 1.0f);
  EXPECT_NEAR(s.offset, (1000 - s.velocity) / 2.002, 1e-3);
  EXPECT_NEAR(s.offset, 499.0, 0.5);
}

TEST(Momentum, PulledBeyondTheEndSpringsBackWithoutOvershoot) {
  window_state::GestureState g = released();
  AxisScroll s{.offset = 540, .velocity = 0};
  EXPECT_EQ(scroll::gesture_momentum_step(g, kList, window_state::GestureAxis::vertical, &s, 500, kFrame), MomentumOutcome::moving);
  // a = 40, g = 560, f = e^(-14 dt).
  const double dt = kFrame;
  const double f = std::exp(-14.0 * dt);
  EXPECT_NEAR(s.offset, 500 + (40 + 560.0 * dt) * f, 1e-9);
  EXPECT_NEAR(s.offset, 539.0666, 1e-3);
  EXPECT_NEAR(s.velocity, -14 * 560.0 * dt * f, 1e-3);
  double previous = s.offset;
  MomentumOutcome last = MomentumOutcome::moving;
  for (int i = 0; i < 600 && last == MomentumOutcome::moving; ++i) {
    last = scroll::gesture_momentum_step(g, kList, window_state::GestureAxis::vertical, &s, 500, kFrame);
    EXPECT_GE(s.offset, 500.0);
    EXPECT_LE(s.offset, previous);
    previous = s.offset;
  }
  EXPECT_EQ(last, MomentumOutcome::settled);
  EXPECT_EQ(s.offset, 500.0);  // snapped once within 0.1 points below 1 point per second
  EXPECT_EQ(s.velocity, 0.0f);
  EXPECT_EQ(g.axis, window_state::GestureAxis::none);
}

TEST(Momentum, NegativeRangeCountsAsEmpty) {
  window_state::GestureState g = released();
  AxisScroll s{.offset = -20, .velocity = 0};
  run_out(g, s, -50);
  EXPECT_EQ(s.max_offset, 0.0);
  EXPECT_EQ(s.offset, 0.0);
}

TEST(Momentum, OnlyTheGesturesContainerAndAxisMove) {
  AxisScroll s{.offset = 10, .velocity = 300};
  struct Case {
    const char* name;
    window_state::GestureState g;
    commit::NodeId node;
    window_state::GestureAxis axis;
    AxisScroll* state;
  } cases[] = {
      {"other container", released(), kList + 1, window_state::GestureAxis::vertical, &s},
      {"other axis", released(), kList, window_state::GestureAxis::horizontal, &s},
      {"no gesture", {.axis = window_state::GestureAxis::none, .held = false, .container = kList}, kList, window_state::GestureAxis::none, &s},
      {"no scroll state", released(), kList, window_state::GestureAxis::vertical, nullptr},
  };
  for (Case& c : cases) {
    EXPECT_EQ(scroll::gesture_momentum_step(c.g, c.node, c.axis, c.state, 100, kFrame), MomentumOutcome::not_this)
        << c.name;
  }
  EXPECT_EQ(s.offset, 10.0);
  EXPECT_EQ(s.velocity, 300.0f);
}

TEST(Momentum, HeldContactMarksMovingAndLeavesTheOffset) {
  window_state::GestureState g = released();
  g.held = true;
  AxisScroll s{.offset = 30, .velocity = 800, .settled = true};
  EXPECT_EQ(scroll::gesture_momentum_step(g, kList, window_state::GestureAxis::vertical, &s, 100, kFrame), MomentumOutcome::settled);
  EXPECT_EQ(s.offset, 30.0);
  EXPECT_TRUE(s.moving);
  EXPECT_TRUE(s.moved);
  EXPECT_EQ(g.axis, window_state::GestureAxis::vertical);
}

}  // namespace
}  // namespace kelp::input
