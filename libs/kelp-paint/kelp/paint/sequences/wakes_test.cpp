/*
 * Checks what single loops and pairs of loops ask of the frame driver, and which nodes count as
 * near or opaque enough to ask at all. The loops come from one helper, so they start and fade in
 * alike, and add_wakes is given hand-made clock times instead of a table lookup. The expected
 * wake-ups are therefore plain sums over the clock values in each case.
 */
#include "kelp/paint/sequences/wakes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kelp::paint::sequences {
namespace {

using kelp_motion::LoopSpec;
namespace curve = kelp_motion::curve;

// A sweep that jumps `steps` times a period: the stepping kind of loop.
LoopSpec stepped(std::uint16_t steps, double period) {
  // The step rate is `steps` / `period`: stepped(10, 1) makes ten steps a second, stepped(1, 2)
  // half a step.
  return {.curve = curve::Sweep{.easing = kelp_motion::Easing::steps(steps, kelp_motion::Easing::JumpEnd),
                                .to = {10, 0}},
          .period = period};
}

constexpr kelp_motion::Keyframe fade[] = {{.time = 0, .a = 0}, {.time = 1, .a = 1}};

// A loop as the commit keeps it: created at `t` and springing its intensity up.
kelp_motion::looping::Loop running(const LoopSpec& spec, double t) {
  auto loop = kelp_motion::looping::Loop::create(spec, t);
  loop.intensity().spring_to(1.0f, 0.18f, 0.0f, t);
  return loop;
}

TEST(SequenceWakes, WhatEachLoopAsksOfTheFrameDriver) {
  // At speed 1 both clocks advance alike, so a wake-up 0.1 s ahead is {5.1, 3.1}.
  const SequenceClock clock{.running = 5, .motion = 3, .speed = 1};
  struct Case {
    const char* what;
    LoopSpec spec;
    double t;  // the node's clock time; the loops start at 1
    float rate;
    SequenceClock clock;
    std::optional<WakeAt> next;
    bool continuous;
    std::optional<float> min_step;
  } cases[] = {
      {"ten steps a second: the next step", stepped(10, 1), 1.5, 1, clock, WakeAt{5.1, 3.1}, false, 0.1f},
      {"half a step a second: one second", stepped(1, 2), 1.5, 1, clock, WakeAt{6, 4}, false, 1.0f},
      {"a pulse runs on", {.curve = curve::Pulse{}}, 1.5, 1, clock, std::nullopt, true, std::nullopt},
      {"a stopped clock", {.curve = curve::Pulse{}}, 1.5, 0, clock, std::nullopt, false, std::nullopt},
      // Faded in by t = 3, its start 2 motion seconds ahead.
      {"a delayed pulse: at its start, in running time",
       {.curve = curve::Pulse{}, .delay = 4},
       3,
       1,
       {.running = 5, .motion = 3, .speed = 0.5f},
       WakeAt{9, 5},
       false,
       std::nullopt},
      {"a one-shot sequence while it plays",
       {.curve = curve::Sequence{.keyframes = fade}, .period = 1},
       1.5,
       1,
       clock,
       std::nullopt,
       true,
       std::nullopt},
      {"a one-shot sequence after its end",
       {.curve = curve::Sequence{.keyframes = fade}, .period = 1},
       2,
       1,
       clock,
       std::nullopt,
       false,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Creation at 1 puts the delayed pulse's start at 1 + 4 = 5. Seen from t = 3 that is 2 motion
    // seconds away, or 2 / 0.5 = 4 running seconds at half speed, hence the wake-up at 5 + 4 = 9.
    const auto loop = running(c.spec, 1);
    SequenceWakes out;
    add_wakes({.loop = &loop, .time = c.t, .rate = c.rate, .declared = true}, c.clock, out);
    // ASSERT leaves the test on a mismatch, so an empty `out.next` is not dereferenced below.
    ASSERT_EQ(out.next.has_value(), c.next.has_value());
    if (c.next) {
      // The step is a float added to double clocks, so the sums match the decimal values only
      // approximately.
      EXPECT_NEAR(out.next->running, c.next->running, 1e-6);
      EXPECT_NEAR(out.next->motion, c.next->motion, 1e-6);
    }
    EXPECT_EQ(out.running, c.continuous);
    EXPECT_EQ(out.min_step, c.min_step);
  }
}

TEST(SequenceWakes, TheShortestStepAndTheEarliestWakeWin) {
  const SequenceClock clock{.running = 5, .motion = 3, .speed = 1};
  const auto slow = running(stepped(10, 1), 0), fast = running(stepped(30, 1), 0);
  SequenceWakes out;
  // The fast loop goes first, so the slower one has to leave both results alone: its step of 0.1 s
  // is longer than 1/30 s and its wake-up at 5.1 comes later.
  add_wakes({.loop = &fast, .time = 0.5, .declared = true}, clock, out);
  add_wakes({.loop = &slow, .time = 0.5, .declared = true}, clock, out);
  EXPECT_EQ(out.min_step, 1.0f / 30.0f);
  ASSERT_TRUE(out.next);
  EXPECT_NEAR(out.next->running, 5 + 1.0 / 30.0, 1e-6);
}

TEST(SequenceWakes, ADroppedLoopNoLongerWaitsForItsStart) {
  // The loop would start at 1 + 2 = 3 and the node's clock is at 1, so a declared loop would ask
  // for a wake-up at running time 7. Only `declared = false` prevents it.
  const auto loop = running({.curve = curve::Pulse{}, .delay = 2}, 1);
  SequenceWakes out;
  add_wakes({.loop = &loop, .time = 1, .declared = false}, {.running = 5, .motion = 3, .speed = 1}, out);
  EXPECT_FALSE(out.next);
}

TEST(SequenceWakes, ReachOfTheWindowAndTheClip) {
  const draw::Vec4 unbounded = draw::CLIP_UNBOUNDED;
  runtime::TurnedLayer shifted_away;
  // Moves the node from x 10..20 to 210..220, past the right edge of the window, which is 100
  // wide.
  shifted_away.transform.tx = 200;
  // Its default transform and clip leave the node where it is, so it isolates the test against the
  // children's clip.
  runtime::TurnedLayer in_place;
  struct Case {
    const char* what;
    draw::Vec4 rect;
    draw::Vec4 clip;
    draw::Vec4 child_clip;
    const runtime::TurnedLayer* turn;
    float reach;
    bool within;
  } cases[] = {
      {"inside", {10, 10, 20, 20}, unbounded, unbounded, nullptr, 0, true},
      {"3 px left of the window", {-13, 10, -3, 20}, unbounded, unbounded, nullptr, 0, false},
      {"3 px left, within a blur's reach", {-13, 10, -3, 20}, unbounded, unbounded, nullptr, 4, true},
      {"below the window", {10, 103, 20, 113}, unbounded, unbounded, nullptr, 0, false},
      {"outside its own clip", {60, 10, 70, 20}, {0, 0, 50, 50}, unbounded, nullptr, 0, false},
      {"in a turned layer on screen", {10, 10, 20, 20}, unbounded, unbounded, &in_place, 0, true},
      {"in a turned layer moved off screen", {10, 10, 20, 20}, unbounded, unbounded, &shifted_away, 0, false},
      {"in a turned layer, outside the children's clip", {60, 10, 70, 20}, unbounded, {0, 0, 50, 50}, &in_place, 0,
       false},
  };
  for (const Case& c : cases) {
    // In the 100 × 100 window a right edge at -3 fails with reach 0 but passes with 4, since -3 >
    // -4. The clip cases put x = 60 inside the window but beyond the clip's edge at 50, so only
    // the clip can reject them.
    EXPECT_EQ(within_wake_reach({.rect = c.rect,
                                 .clip = c.clip,
                                 .child_clip = c.child_clip,
                                 .turn = c.turn,
                                 .reach = c.reach,
                                 .viewport = {100, 100}}),
              c.within)
        << c.what;
  }
}

TEST(SequenceWakes, OpaqueEnoughFromOneStepOfEightBitAlpha) {
  // 0.003 lies just under 1/255, about 0.0039, and 1/255 itself already counts.
  EXPECT_FALSE(opaque_enough(0.003f));
  EXPECT_TRUE(opaque_enough(1.0f / 255.0f));
  // Values above 1 are clamped to 1, while NaN fails the comparison and counts as too faint.
  EXPECT_TRUE(opaque_enough(2.0f));
  EXPECT_FALSE(opaque_enough(NAN));
}

}  // namespace
}  // namespace kelp::paint::sequences
