#include "kelp/commit/follow_advance.h"
#include "kelp/el/visual.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kelp::commit {
namespace {

using apply::motion::FollowStacks;
using apply::motion::FollowStackState;
using apply::motion::RowFollowers;
using runtime::scroll::ScrollFollower;

constexpr NodeId kStack = 1, A = 10, B = 11, C = 12;
constexpr float kStep = 1.0f / 240.0f;

ScrollFollower at(float value, float target) {
  ScrollFollower f;
  f.value = value;
  f.target = target;
  return f;
}

TEST(FollowSteps, TimeIsCutIntoFixedStepsAndTheRestCarried) {
  struct Case {
    const char* what;
    float remainder, dt;
    std::uint32_t steps;
    float left;
  } cases[] = {
      {"a hundredth of a second", 0, 0.01f, 2, 0.01f - 2 * kStep},
      {"the carried rest completes a step", 0.003f, 0.002f, 1, 0.005f - kStep},
      {"less than a step waits", 0.001f, 0.002f, 0, 0.003f},
      {"two seconds: 240 steps, the rest dropped", 0, 2.0f, 240, 0},
      {"no time", 0, 0, 0, 0},
      {"time running back steps nothing", 0, -0.5f, 0, -0.5f},
      {"not a number steps nothing and carries nothing", 0.002f, NAN, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    float remainder = c.remainder;
    EXPECT_EQ(follow_steps(remainder, c.dt), c.steps);
    EXPECT_NEAR(remainder, c.left, 1e-6);
  }
}

TEST(AdvanceFollowers, WithoutStacksNothingMovesAndNoTimeIsTaken) {
  FollowStacks stacks;
  RowFollowers followers{{A, at(0, 20)}};
  float remainder = 0.001f;
  EXPECT_FALSE(advance_followers(stacks, followers, remainder, {.now = 1, .dt = 0.1f}));
  EXPECT_EQ(remainder, 0.001f);
  EXPECT_EQ(followers.at(A).value, 0);
}

// A new row's extent leaves 0 and reaches its layout extent over its frames, never
// above it; the stack moves until it rests, the row before the last one included.
TEST(AdvanceFollowers, ANewRowGrowsToItsExtentOverItsFrames) {
  FollowStacks stacks{{kStack, {.rows = {A, B, C}}}};
  RowFollowers followers{{A, at(30, 30)}, {B, at(0, 20)}, {C, at(40, 40)}};
  float remainder = 0;
  float last = 0;
  int frames = 0;
  while (advance_followers(stacks, followers, remainder, {.now = frames / 60.0, .dt = 1.0f / 60}) && frames < 120) {
    const float v = followers.at(B).value;
    EXPECT_GE(v, last) << frames;
    EXPECT_LE(v, 20.0f) << frames;
    if (frames == 0) {
      EXPECT_GT(v, 0.0f);
      EXPECT_TRUE(stacks.at(kStack).growing);
    }
    last = v;
    ++frames;
  }
  EXPECT_EQ(followers.at(B).value, 20.0f);
  EXPECT_GT(frames, 6) << "a tenth of a second at least";
  EXPECT_LT(frames, 120);
  EXPECT_FALSE(stacks.at(kStack).moving);
  EXPECT_FALSE(stacks.at(kStack).growing);
  EXPECT_EQ(followers.at(A).value, 30.0f);
  EXPECT_EQ(followers.at(C).value, 40.0f);
}

// The stack's follow settings reach its rows' steps: the spring's duration (raised to a
// row's duration hint) and the largest lag the trailing level may reach.
TEST(AdvanceFollowers, TheStacksSpecTunesItsRows) {
  const auto one_frame = [](const el::FollowSpec& spec, ScrollFollower f) {
    FollowStacks stacks{{kStack, {.rows = {A}, .spec = spec}}};
    RowFollowers followers{{A, f}};
    float remainder = 0;
    advance_followers(stacks, followers, remainder, {.now = 0, .dt = 1.0f / 60});
    return followers.at(A);
  };
  ScrollFollower hinted = at(40, 0);
  hinted.duration_hint = 4;
  const float plain = one_frame({}, at(40, 0)).value;
  const float slow = one_frame({.duration = 4}, at(40, 0)).value;
  EXPECT_LT(plain, 40.0f);
  EXPECT_GT(slow, plain) << "a longer spring shrinks the row less in a frame";
  EXPECT_LT(slow, 40.0f);
  EXPECT_EQ(one_frame({}, hinted).value, slow) << "the hint is a lower bound on the duration";
  EXPECT_EQ(one_frame({.duration = 8}, hinted).value, one_frame({.duration = 8}, at(40, 0)).value)
      << "a hint below the spec's duration changes nothing";

  el::FollowSpec lagging;
  lagging.tuning[4] = 10;
  EXPECT_EQ(one_frame({}, at(0, 20)).level, 0.0f) << "no lag without a largest lag";
  // Four steps, each raising the level by at most 1.25 towards the largest lag.
  EXPECT_NEAR(one_frame(lagging, at(0, 20)).level, 5.0f, 1e-5f);
}

// A removed row waits for its deadline, folds, and leaves the row list once folded;
// under reduced motion it is gone in the frame its deadline passes.
TEST(AdvanceFollowers, ARemovedRowFoldsAfterItsDeadlineAndLeaves) {
  for (const bool reduced : {false, true}) {
    SCOPED_TRACE(reduced ? "reduced motion" : "motion");
    FollowStacks stacks{{kStack, {.rows = {A, B}}}};
    FollowStackState& s = stacks.at(kStack);
    s.fold_deadlines[B] = 1.14;
    s.row_tops = {{A, 0}, {B, 30}};
    RowFollowers followers{{A, at(30, 30)}, {B, at(25, 25)}};
    float remainder = 0;
    advance_followers(stacks, followers, remainder, {.now = 1.1, .dt = 1.0f / 60, .reduced_motion = reduced});
    ASSERT_TRUE(followers.contains(B));
    EXPECT_EQ(followers.at(B).target, 25.0f) << "before its deadline";
    double now = 1.1;
    int frames = 0;
    while (followers.contains(B) && frames < 120) {
      now += 1.0 / 60;
      advance_followers(stacks, followers, remainder, {.now = now, .dt = 1.0f / 60, .reduced_motion = reduced});
      ++frames;
    }
    if (reduced) {
      EXPECT_EQ(frames, 3) << "vanishes in the frame its deadline passes";
    } else {
      EXPECT_GT(frames, 3) << "folds over frames";
    }
    EXPECT_LT(frames, 120);
    EXPECT_EQ(s.rows, std::vector<NodeId>{A});
    EXPECT_FALSE(s.fold_deadlines.contains(B));
    EXPECT_FALSE(s.row_tops.contains(B));
    EXPECT_TRUE(followers.contains(A));
  }
}

// An extent held during a width change is let go at the step whose time reaches
// the hold start, and chased from there.
TEST(AdvanceFollowers, AHeldExtentIsLetGoAtTheHoldStart) {
  struct Case {
    const char* what;
    double hold_start;
    bool released;
  } cases[] = {
      {"the hold start lies after the frame", 2.01, false},
      {"the hold start lies within the frame", 1.99, true},
      {"the hold start lies before the frame", 1.5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FollowStacks stacks{{kStack, {.rows = {A}}}};
    FollowStackState& s = stacks.at(kStack);
    s.hold_start = c.hold_start;
    s.held_extents[A] = 50;
    RowFollowers followers{{A, at(30, 30)}};
    float remainder = 0;
    EXPECT_TRUE(advance_followers(stacks, followers, remainder, {.now = 2.0, .dt = 1.0f / 60}));
    EXPECT_EQ(s.held_extents.contains(A), !c.released);
    EXPECT_EQ(followers.at(A).target, c.released ? 50.0f : 30.0f);
    EXPECT_EQ(followers.at(A).value > 30.0f, c.released);
    EXPECT_TRUE(s.growing) << "held or growing";
  }
}

}  // namespace
}  // namespace kelp::commit
