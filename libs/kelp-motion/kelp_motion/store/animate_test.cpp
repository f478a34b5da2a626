/*
 * Drives a Store frame by frame and checks how animate turns goals and transitions into lane
 * segments, events and probe counts. The tests create their tracks with jumps, animate them, and
 * advance time in steps of 1/60 s through frame or run_until where a later state matters. Results
 * are read by handle, by node and property, or straight from a lane. Sampling a lane works right
 * after animate, while stored values and events change with a step.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "kelp_motion/store/store.h"

namespace kelp_motion {
namespace {

constexpr NodeId kNode = 3;
constexpr double kAnimateFrame = 1.0 / 60.0;

struct Motion : ::testing::Test {
  Store store;
  // Time has to be set first: step works at the time the store holds, and set_time alone moves no
  // value.
  void frame() {
    store.set_time(store.time() + kAnimateFrame);
    store.step();
  }
  // Stops on the last frame that does not pass t. The slack of 1e-12 absorbs the rounding of
  // repeated additions, so run_until(0.1) takes all 6 frames.
  void run_until(double t) {
    while (store.time() + kAnimateFrame <= t + 1e-12) frame();
  }
  // Reads the value stored for the lane, not a fresh sample. The handle must still be live,
  // because values() is empty for a released track or an old version.
  float value(TrackHandle h, std::uint32_t lane = 0) { return (*store.values(h.track, h.version))[lane]; }
  // Copies the list, so that a test can keep it while later frames replace the store's own.
  std::vector<MotionEvent> events() { return {store.events().begin(), store.events().end()}; }
  // Inside the body the named parameter is an lvalue, so this calls the overload below and not
  // itself. That overload takes a reference because animate may rewrite the transition, which the
  // reduced motion test reads back.
  bool animate1(TrackHandle h, float goal, Transition&& tr) { return animate1(h, goal, tr); }
  bool animate1(TrackHandle h, float goal, Transition& tr) {
    const float g[1] = {goal};
    return store.animate(h.track, g, tr);
  }
};

TEST_F(Motion, InheritModeSkipsUnchangedGoals) {
  const auto h = store.jump2(kNode, 2, ValueKind::Point, {0, 0});
  Transition tr = Transition::of(MotionSpec::spring(0.3f, 0.0f));
  const float goal[2] = {10, 0};
  EXPECT_TRUE(store.animate(h.track, goal, tr));
  // Lane 1 already has its goal of 0, so it stays at rest while lane 0 moves to 10.
  const Segment lane1 = store.lane_segment(store.first_lane(h.track) + 1);
  EXPECT_TRUE(lane1.is_rest());
  run_until(0.1);
  const Segment lane0 = store.lane_segment(store.first_lane(h.track));
  Transition again = Transition::of(MotionSpec::spring(0.9f, 0.0f));
  // Neither goal differs from the one already set, so the new spring is not taken up and lane 0
  // keeps the segment it started with.
  EXPECT_FALSE(store.animate(h.track, goal, again));
  EXPECT_EQ(store.lane_segment(store.first_lane(h.track)).start, lane0.start);
  EXPECT_TRUE(store.is_running(kNode, 2));
}

// Under reduced motion the replacement depends on the value kind: fractions and colors get a short
// tween, points and ratios a jump. A decay keeps its spec even on a point, and the trim and free
// length springs stay as they are.
TEST_F(Motion, ReducedMotionReplacesSpecsByKind) {
  store.set_reduced_motion(true);
  struct Case {
    PropId prop;
    ValueKind kind;
    MotionSpec spec;
    std::uint32_t want_kind;
  };
  const Case cases[] = {
      {0, ValueKind::Fraction, MotionSpec::spring(0.3f, 0.0f), MotionSpec::Tween},
      {1, ValueKind::Point, MotionSpec::spring(0.3f, 0.0f), MotionSpec::Jump},
      {7, ValueKind::Color, MotionSpec::cubic(0.3f, 0.0f), MotionSpec::Tween},
      {3, ValueKind::Ratio, MotionSpec::tween(0.3f, {}), MotionSpec::Jump},
      {2, ValueKind::Point, MotionSpec::decay(2.0f), MotionSpec::Decay},
      {95, ValueKind::Trim, MotionSpec::spring(0.3f, 0.0f), MotionSpec::Spring},
      {96, ValueKind::FreeLength, MotionSpec::spring(0.3f, 0.0f), MotionSpec::Spring},
  };
  for (const Case& c : cases) {
    const auto h = store.jump1(kNode, c.prop, c.kind, 0.0f);
    Transition tr = Transition::of(c.spec);
    // A decay takes its goal from this velocity, here 1 / 2 = 0.5, and not from the goal of 1
    // passed below.
    tr.velocity_mode = Transition::Explicit;
    tr.velocity = 1.0f;
    animate1(h, 1.0f, tr);
    EXPECT_EQ(tr.spec.kind, c.want_kind) << c.prop;
    if (c.want_kind == MotionSpec::Tween) {
      EXPECT_EQ(tr.spec.a, 0.18f);
      EXPECT_TRUE(Easing::same(tr.spec.easing, Easing::ease_in_out()));
    }
  }
}

TEST_F(Motion, DelayQueuesUntilDue) {
  const auto h = store.jump1(kNode, 0, ValueKind::Fraction, 0.0f);
  Transition tr = Transition::of(MotionSpec::tween(0.5f, Easing::linear()));
  tr.delay = 0.2f;
  EXPECT_TRUE(animate1(h, 1.0f, tr));
  // The goal reads as the delayed target at once, while the value stays at 0 until the delay is
  // over.
  EXPECT_EQ(store.goal1(kNode, 0), 1.0f);
  EXPECT_EQ(store.value1(kNode, 0), 0.0f);
  // Half a frame short of 0.2 stops the run at frame 11, about 0.183, which is before the delay
  // ends.
  run_until(0.2 - kAnimateFrame / 2);
  EXPECT_EQ(value(h), 0.0f);
  EXPECT_EQ(store.pending_count(store.first_lane(h.track)), 1u);
  run_until(0.3);
  EXPECT_EQ(store.pending_count(store.first_lane(h.track)), 0u);
  // The segment starts at the due time and not at the frame that noticed it, so frame timing does
  // not lengthen the delay. The delay is a float, hence the widened 0.2f instead of the double
  // 0.2.
  EXPECT_EQ(store.lane_segment(store.first_lane(h.track)).start, static_cast<double>(0.2f));
}

TEST_F(Motion, TokensCompleteOrAreReplaced) {
  const auto h = store.jump1(kNode, 0, ValueKind::Fraction, 0.0f);
  // Nothing to do on a resting track: completed at once, visible after the next step.
  Transition idle = Transition::of(MotionSpec::spring(0.2f, 0.0f));
  idle.token = 11;
  EXPECT_FALSE(animate1(h, 0.0f, idle));
  EXPECT_TRUE(events().empty());
  frame();
  ASSERT_EQ(events().size(), 1u);
  EXPECT_EQ(events()[0].kind, MotionEvent::Done);
  EXPECT_EQ(events()[0].token, 11u);
  EXPECT_EQ(events()[0].completed, 1);
  frame();
  EXPECT_TRUE(events().empty());  // visible for exactly one frame

  Transition first = Transition::of(MotionSpec::spring(0.2f, 0.0f));
  first.token = 21;
  animate1(h, 1.0f, first);
  Transition second = Transition::of(MotionSpec::spring(0.2f, 0.0f));
  second.token = 22;
  // Retargeting before token 21 has finished replaces it, so it is reported with completed 0.
  animate1(h, 0.5f, second);
  frame();
  ASSERT_EQ(events().size(), 1u);
  EXPECT_EQ(events()[0].token, 21u);
  EXPECT_EQ(events()[0].completed, 0);
  // The same goal on a running track: the token completes when it settles.
  Transition same = Transition::of(MotionSpec::spring(0.2f, 0.0f));
  same.token = 23;
  EXPECT_FALSE(animate1(h, 0.5f, same));
  std::vector<std::uint64_t> done;
  bool settled = false;
  for (int i = 0; i < 120; ++i) {
    frame();
    for (const MotionEvent& e : events()) {
      // Packs token and outcome into one number: 220 is token 22 cut off by token 23, and 231 is
      // token 23 completed.
      if (e.kind == MotionEvent::Done) done.push_back(e.token * 10 + e.completed);
      if (e.kind == MotionEvent::Settled) settled = true;
    }
  }
  EXPECT_EQ(done, (std::vector<std::uint64_t>{220, 231}));
  EXPECT_TRUE(settled);
  EXPECT_EQ(value(h), 0.5f);
}

TEST_F(Motion, ReplaceRetargetIsContinuous) {
  const auto h = store.jump1(kNode, 96, ValueKind::FreeLength, 0.0f);
  animate1(h, 100.0f, Transition::of(MotionSpec::spring(0.5f, 0.3f)));
  run_until(0.2);
  const std::uint32_t lane = store.first_lane(h.track);
  // Both samples are taken at the same time, so a difference could come only from the retarget and
  // not from motion in between.
  const LaneState before = store.sample_at(lane, store.time());
  animate1(h, -50.0f, Transition::of(MotionSpec::spring(0.3f, 0.0f)));
  const LaneState after = store.sample_at(lane, store.time());
  EXPECT_NEAR(after.value, before.value, 1e-3f);
  EXPECT_NEAR(after.velocity, before.velocity, 1e-2f);
}

TEST_F(Motion, AdditiveRetargetsStackSevenThenCollapse) {
  const auto h = store.jump1(kNode, 96, ValueKind::FreeLength, 0.0f);
  const std::uint32_t lane = store.first_lane(h.track);
  const MotionSpec tween = MotionSpec::tween(1.0f, Easing::ease_in_out());
  for (int i = 1; i <= 8; ++i) {
    animate1(h, 10.0f * i, Transition::of(tween));
    // The first call starts from rest and stacks nothing. Each later one stacks the segment it
    // replaces, up to 7 at the eighth call. The ninth folds them into one segment without a
    // visible jump.
    EXPECT_EQ(store.stacked_count(lane), static_cast<std::size_t>(i - 1)) << i;
    frame();
  }
  const LaneState before = store.sample_at(lane, store.time());
  animate1(h, 100.0f, Transition::of(tween));
  EXPECT_EQ(store.stacked_count(lane), 0u);
  const LaneState after = store.sample_at(lane, store.time());
  EXPECT_NEAR(after.value, before.value, 1e-3f);
  EXPECT_NEAR(after.velocity, before.velocity, 1e-2f);
  run_until(3.0);
  EXPECT_EQ(value(h), 100.0f);
}

TEST_F(Motion, DecayRetargets) {
  struct Case {
    float rate;
    float velocity;
    float want_goal;
  };
  // The goal is velocity / rate, so 100 / 4 = 25. A rate of 0 still gives a finite goal, and a
  // velocity of 0 leaves the lane at rest.
  const Case cases[] = {{4.0f, 100.0f, 25.0f}, {0.0f, 1.0f, 1000.0f}, {4.0f, 0.0f, 0.0f}};
  NodeId node = 100;
  for (const Case& c : cases) {
    const auto h = store.jump1(node++, 96, ValueKind::FreeLength, 0.0f);
    Transition tr = Transition::of(MotionSpec::decay(c.rate));
    tr.velocity_mode = Transition::Explicit;
    tr.velocity = c.velocity;
    animate1(h, 12345.0f, tr);  // the goal of a decay comes from its velocity
    EXPECT_FLOAT_EQ(*store.goal1(node - 1, 96), c.want_goal);
    const Segment& s = store.lane_segment(store.first_lane(h.track));
    EXPECT_EQ(s.is_rest(), c.velocity == 0.0f);
    if (!s.is_rest()) {
      EXPECT_LE(s.end - s.start, 120.0);
    }
  }
}

TEST_F(Motion, RetargetProbeMeasuresVelocityJumps) {
  store.enable_probe();
  const auto h = store.jump1(kNode, 1, ValueKind::Point, 0.0f);
  animate1(h, 100.0f, Transition::of(MotionSpec::spring(0.5f, 0.0f)));
  run_until(0.1);
  animate1(h, 0.0f, Transition::of(MotionSpec::spring(0.5f, 0.0f)));
  // Two animate calls count once: the first starts from rest, and only the second redirects a
  // running motion.
  EXPECT_EQ(store.probe()->count, 1u);
  EXPECT_LT(store.probe()->largest_jump, 0.01f);
}

TEST_F(Motion, TakingTheProbeHandsOverWhatItCountedAndCountsOnFromZero) {
  EXPECT_FALSE(store.take_probe()) << "nothing counts until the probe is on";
  store.enable_probe();
  const auto h = store.jump1(kNode, 1, ValueKind::Point, 0.0f);
  animate1(h, 100.0f, Transition::of(MotionSpec::spring(0.5f, 0.0f)));
  run_until(0.1);
  animate1(h, 0.0f, Transition::of(MotionSpec::spring(0.5f, 0.0f)));
  const std::optional<RetargetProbe> first = store.take_probe();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->count, 1u);
  // The second take returns a probe and not an empty optional, because taking resets the counts
  // but leaves counting on.
  const std::optional<RetargetProbe> second = store.take_probe();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->count, 0u);
  EXPECT_EQ(second->largest_jump, 0.0f);
  run_until(0.2);
  animate1(h, 50.0f, Transition::of(MotionSpec::spring(0.5f, 0.0f)));
  EXPECT_EQ(store.take_probe()->count, 1u) << "it still counts after a take";
}

TEST_F(Motion, PerLaneVelocitiesRetargetEveryNamedLane) {
  const auto h = store.jump2(kNode, 11, ValueKind::Ratio, {0, 0});
  Transition tr = Transition::of(MotionSpec::spring(0.4f, 0.0f));
  const float goals[2] = {0, 0};
  const float v[2] = {3, 4};
  // The goals equal the current values, yet animate returns true, since the given velocities alone
  // set the lanes moving.
  EXPECT_TRUE(store.animate(h.track, goals, tr, std::span<const float>(v)));
  const std::uint32_t lane = store.first_lane(h.track);
  EXPECT_NEAR(store.sample_at(lane, 0.0).velocity, 3.0f, 1e-4f);
  EXPECT_NEAR(store.sample_at(lane + 1, 0.0).velocity, 4.0f, 1e-4f);
}

}  // namespace
}  // namespace kelp_motion
