// Following stacks on commit: the merged row list, fold deadlines, the hold
// window and the row followers an apply leaves.
#include "kelp/commit/apply/motion/follow_stacks.h"

#include <gtest/gtest.h>

#include "kelp_motion/spring.h"

namespace kelp::commit::apply::motion {
namespace {

constexpr NodeId A = 11, B = 12, C = 13, D = 14, X = 15;

// Followers that still show each listed row.
RowFollowers showing(std::initializer_list<NodeId> ids, float extent = 20) {
  RowFollowers out;
  for (const NodeId id : ids) out[id].value = out[id].target = extent;
  return out;
}

TEST(MergeRows, NewRowsTakeTheirOrderAndShowingRemovedRowsStay) {
  struct Case {
    const char* name;
    std::vector<NodeId> before, after;
    bool forget;
    float removed_shows;
    std::vector<NodeId> merged;
  };
  const std::vector<Case> cases{
      {"a row removed, one added", {A, B, C}, {A, C, D}, false, 20, {A, B, C, D}},
      {"moved to the front", {A, B, C}, {C, A}, false, 20, {C, A, B}},
      {"a walk past the cursor takes the rest along", {A, B, X, C}, {B, A, C}, false, 20, {B, A, C, X}},
      {"a removed row that barely shows goes at once", {A, B, C}, {A, C}, false, 0.01f, {A, C}},
      {"rows that forget drop removed rows", {A, B, C}, {A, C, D}, true, 20, {A, C, D}},
  };
  for (const Case& c : cases) {
    FollowStackState stack;
    RowFollowers followers = showing({A, C});
    followers[B].value = followers[X].value = c.removed_shows;
    EXPECT_EQ(merge_rows(c.before, c.after, c.forget, 5.0, stack, followers), c.merged) << c.name;
    const bool removed = std::ranges::find(c.after, B) == c.after.end();
    const bool stays = removed && std::ranges::find(c.merged, B) != c.merged.end();
    EXPECT_EQ(stack.fold_deadlines.contains(B), stays) << c.name;
    EXPECT_EQ(followers.contains(B), !removed || stays) << c.name;
    if (stays) {
      EXPECT_DOUBLE_EQ(stack.fold_deadlines.at(B), 5.0 + kFoldDelay) << c.name;
    }
  }
}

TEST(MergeRows, ARowRemovedTwiceKeepsItsFirstDeadline) {
  FollowStackState stack;
  RowFollowers followers = showing({A, B});
  merge_rows({A, B}, {A}, false, 1.0, stack, followers);
  merge_rows({A, B}, {A}, false, 1.1, stack, followers);
  EXPECT_DOUBLE_EQ(stack.fold_deadlines.at(B), 1.0 + kFoldDelay);
}

// A stack (id 1) of rows of height 20 under a root, committed twice.
FlatList stack_of(std::initializer_list<NodeId> rows, float width = 300) {
  FlatList list(2);
  list[0].id = 100;
  list[1].id = 1;
  list[1].parent = 0;
  list[1].frame = {0, 0, width, 200};
  visual_mut(list[1]).follow = el::FollowSpec{};
  float y = 4;
  for (const NodeId id : rows) {
    FlatNode row;
    row.id = id;
    row.parent = 1;
    row.frame = {0, y, width, 20};
    list.push_back(row);
    y += 20;
  }
  return list;
}

struct Stacks : ::testing::Test {
  FollowStacks stacks;
  RowFollowers followers;
  runtime::Tx tx;
  LandingHold hold;
  void commit(FlatList list, double t, MotionMode mode = {}, std::array<float, 2> window = {400, 300},
              bool reduced = false) {
    const ApplyPlan plan{.old_nodes = list, .new_nodes = list, .tx = tx, .mode = mode, .hold = hold};
    follow_stacks_on_commit(stacks, followers, {.plan = plan, .t = t, .window = window, .reduced_motion = reduced});
  }
  std::pair<float, float> shown_and_target(NodeId id) { return {followers.at(id).value, followers.at(id).target}; }
};

TEST_F(Stacks, ANewRowGrowsInOnlyInAKnownAnimatingStack) {
  struct Case {
    const char* name;
    MotionMode mode;
    std::array<float, 2> window;
    bool reduced;
    std::pair<float, float> added;  // shown and target extent of the new row
  };
  const std::vector<Case> cases{
      {"known and animating", {}, {400, 300}, false, {0, 20}},
      {"an instant commit", {.instant = true}, {400, 300}, false, {20, 20}},
      {"a resized window", {}, {500, 300}, false, {20, 20}},
      {"reduced motion", {}, {400, 300}, true, {20, 20}},
  };
  for (const Case& c : cases) {
    stacks.clear();
    followers.clear();
    commit(stack_of({A, B}), 1.0);
    EXPECT_EQ(shown_and_target(A), (std::pair<float, float>{20, 20})) << c.name << ": a new stack lands at once";
    commit(stack_of({A, B, C}), 2.0, c.mode, c.window, c.reduced);
    EXPECT_EQ(shown_and_target(C), c.added) << c.name;
    EXPECT_EQ(stacks.at(1).growing, c.added.first < c.added.second) << c.name;
  }
}

TEST_F(Stacks, RecordsKeepRowsInsetsAndTheWidthHoldWindow) {
  commit(stack_of({A, B, C}), 1.0);
  const FollowStackState& s = stacks.at(1);
  EXPECT_EQ(s.rows, (std::vector<NodeId>{A, B, C}));
  EXPECT_EQ(s.top_inset, 4.0f);
  EXPECT_EQ(s.bottom_inset, 200.0f - 64.0f);
  EXPECT_EQ(s.row_tops.at(C), 44.0f);
  // A change of 0.25 opens no window; more than 0.25 does, and extents are held.
  commit(stack_of({A, B, C}, 300.25f), 2.0);
  EXPECT_EQ(stacks.at(1).hold_start, 0.0);
  commit(stack_of({A, B, C}, 320), 3.0);
  EXPECT_DOUBLE_EQ(stacks.at(1).hold_start, 3.12);
  EXPECT_DOUBLE_EQ(stacks.at(1).hold_end, 3.4);
  EXPECT_EQ(stacks.at(1).held_extents.size(), 3u);
  EXPECT_TRUE(stacks.at(1).growing);
  // Removing B: it stays, folding, after A until its deadline.
  commit(stack_of({A, C}, 320), 4.0);
  EXPECT_EQ(stacks.at(1).rows, (std::vector<NodeId>{A, B, C}));
  EXPECT_DOUBLE_EQ(stacks.at(1).fold_deadlines.at(B), 4.15);
}

// What the apply leaves is stepped by the follower step in fixed 1/240 s
// steps: the new row's extent leaves 0 along its 0.3 s spring (the speed
// ramp does not bind in the first step) and rises without overshoot to 20.
TEST_F(Stacks, ANewRowsExtentGrowsInFixedStepsToItsLayoutExtent) {
  commit(stack_of({A}), 1.0);
  commit(stack_of({A, B}), 2.0);
  runtime::scroll::ScrollFollower f = followers.at(B);
  const runtime::scroll::FollowerSettings settings{.base_duration = 0.3f};
  runtime::scroll::follow_step(f, settings, false, 1.0f, 0.0f);
  EXPECT_NEAR(f.value, kelp_motion::spring::solve(0.3f, 0, 0, 0, 20, runtime::scroll::kFollowStep).value, 1e-5);
  float last = f.value;
  int steps = 1;
  while (!at_rest(f) && steps < 480) {
    runtime::scroll::follow_step(f, settings, false, 1.0f, 0.0f);
    EXPECT_GE(f.value, last) << steps;
    EXPECT_LE(f.value, 20.0f) << steps;
    last = f.value;
    ++steps;
  }
  EXPECT_EQ(f.value, 20.0f);
  EXPECT_GT(steps, 24);  // longer than a tenth of a second
}

}  // namespace
}  // namespace kelp::commit::apply::motion
