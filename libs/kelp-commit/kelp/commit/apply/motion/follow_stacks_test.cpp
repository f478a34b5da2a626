// Following stacks on commit: the merged row list, fold deadlines, the hold
// window and the row followers an apply leaves.
#include "kelp/commit/apply/motion/follow_stacks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "kelp/commit/apply/node_holdings.h"
#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/el/visual.h"
#include "kelp_motion/spring.h"

namespace kelp::commit::apply::motion {
namespace {

constexpr NodeId kRowA = 11, kRowB = 12, kRowC = 13, kRowD = 14, kRowX = 15;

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
      {"a row removed, one added", {kRowA, kRowB, kRowC}, {kRowA, kRowC, kRowD}, false, 20, {kRowA, kRowB, kRowC, kRowD}},
      {"moved to the front", {kRowA, kRowB, kRowC}, {kRowC, kRowA}, false, 20, {kRowC, kRowA, kRowB}},
      {"a walk past the cursor takes the rest along", {kRowA, kRowB, kRowX, kRowC}, {kRowB, kRowA, kRowC}, false, 20, {kRowB, kRowA, kRowC, kRowX}},
      {"a removed row that barely shows goes at once", {kRowA, kRowB, kRowC}, {kRowA, kRowC}, false, 0.01f, {kRowA, kRowC}},
      {"rows that forget drop removed rows", {kRowA, kRowB, kRowC}, {kRowA, kRowC, kRowD}, true, 20, {kRowA, kRowC, kRowD}},
  };
  for (const Case& c : cases) {
    FollowStackState stack;
    RowFollowers followers = showing({kRowA, kRowC});
    followers[kRowB].value = followers[kRowX].value = c.removed_shows;
    EXPECT_EQ(merge_rows(c.before, c.after, c.forget, 5.0, stack, followers), c.merged) << c.name;
    const bool removed = std::ranges::find(c.after, kRowB) == c.after.end();
    const bool stays = removed && std::ranges::find(c.merged, kRowB) != c.merged.end();
    EXPECT_EQ(stack.fold_deadlines.contains(kRowB), stays) << c.name;
    EXPECT_EQ(followers.contains(kRowB), !removed || stays) << c.name;
    if (stays) {
      EXPECT_DOUBLE_EQ(stack.fold_deadlines.at(kRowB), 5.0 + kFoldDelay) << c.name;
    }
  }
}

TEST(FollowerRest, NearItsTargetSlowAndWithoutLag) {
  struct Case {
    const char* name;
    float value, velocity, level;
    bool rest;
  };
  const Case cases[] = {
      {"on target", 20, 0, 0, true},
      {"1/128 away, 0.5 per second, lag 0.01", 20 - 1.0f / 128, 0.5f, 0.01f, true},
      {"just over 1/128 away", 19.99f, 0, 0, false},
      {"moving at 0.6 per second", 20, 0.6f, 0, false},
      {"still lagging", 20, 0, 0.011f, false},
      {"a lag that is not a number", 20, 0, std::nanf(""), false},
  };
  for (const Case& c : cases) {
    runtime::scroll::ScrollFollower f;
    f.target = 20;
    f.value = c.value;
    f.velocity = c.velocity;
    f.level = c.level;
    EXPECT_EQ(at_rest(f), c.rest) << c.name;
  }
}

TEST(MergeRows, ARowRemovedTwiceKeepsItsFirstDeadline) {
  FollowStackState stack;
  RowFollowers followers = showing({kRowA, kRowB});
  merge_rows({kRowA, kRowB}, {kRowA}, false, 1.0, stack, followers);
  merge_rows({kRowA, kRowB}, {kRowA}, false, 1.1, stack, followers);
  EXPECT_DOUBLE_EQ(stack.fold_deadlines.at(kRowB), 1.0 + kFoldDelay);
}

// kRowA stack (id 1) of rows of height 20 under a root, committed twice.
FlatList stack_of(const std::vector<NodeId>& rows, float width = 300) {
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
  bool with_holdings = false;  // the plan carries the new list's holdings
  void commit(FlatList list, double t, MotionMode mode = {}, std::array<float, 2> window = {400, 300},
              bool reduced = false) {
    std::vector<std::uint8_t> holdings;
    if (with_holdings) note_holdings(list, holdings);
    const ApplyPlan plan{
        .old_nodes = list, .new_nodes = list, .tx = tx, .mode = mode, .hold = hold, .holdings = holdings};
    const float hint = tx.motion && tx.motion->spring ? 1.15f * tx.motion->spring->duration : 0.0f;
    follow_stacks_on_commit(stacks, followers,
                            {.plan = plan, .t = t, .window = window, .reduced_motion = reduced, .duration_hint = hint});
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
  // Looking for a stack only at the nodes the holdings mark with a visual record
  // finds what the look at every node finds.
  for (const bool holdings : {false, true})
    for (const Case& c : cases) {
      with_holdings = holdings;
      stacks.clear();
      followers.clear();
      commit(stack_of({kRowA, kRowB}), 1.0);
      EXPECT_EQ(shown_and_target(kRowA), (std::pair<float, float>{20, 20})) << c.name << ": a new stack lands at once";
      commit(stack_of({kRowA, kRowB, kRowC}), 2.0, c.mode, c.window, c.reduced);
      EXPECT_EQ(shown_and_target(kRowC), c.added) << c.name << (holdings ? ", with holdings" : "");
      EXPECT_EQ(stacks.at(1).growing, c.added.first < c.added.second) << c.name << (holdings ? ", with holdings" : "");
    }
}

TEST_F(Stacks, RecordsKeepRowsInsetsAndTheWidthHoldWindow) {
  commit(stack_of({kRowA, kRowB, kRowC}), 1.0);
  const FollowStackState& s = stacks.at(1);
  EXPECT_EQ(s.rows, (std::vector<NodeId>{kRowA, kRowB, kRowC}));
  EXPECT_EQ(s.top_inset, 4.0f);
  EXPECT_EQ(s.bottom_inset, 200.0f - 64.0f);
  EXPECT_EQ(s.row_tops.at(kRowC), 44.0f);
  // kRowA change of 0.25 opens no window; more than 0.25 does, and extents are held.
  commit(stack_of({kRowA, kRowB, kRowC}, 300.25f), 2.0);
  EXPECT_EQ(stacks.at(1).hold_start, 0.0);
  commit(stack_of({kRowA, kRowB, kRowC}, 320), 3.0);
  EXPECT_DOUBLE_EQ(stacks.at(1).hold_start, 3.12);
  EXPECT_DOUBLE_EQ(stacks.at(1).hold_end, 3.4);
  EXPECT_EQ(stacks.at(1).held_extents.size(), 3u);
  EXPECT_TRUE(stacks.at(1).growing);
  // Removing kRowB: it stays, folding, after kRowA until its deadline.
  commit(stack_of({kRowA, kRowC}, 320), 4.0);
  EXPECT_EQ(stacks.at(1).rows, (std::vector<NodeId>{kRowA, kRowB, kRowC}));
  EXPECT_DOUBLE_EQ(stacks.at(1).fold_deadlines.at(kRowB), 4.15);
}

// What the apply leaves is stepped by the follower step in fixed 1/240 s
// steps: the new row's extent leaves 0 along its 0.3 s spring (the speed
// ramp does not bind in the first step) and rises without overshoot to 20.
TEST_F(Stacks, ANewRowsExtentGrowsInFixedStepsToItsLayoutExtent) {
  commit(stack_of({kRowA}), 1.0);
  commit(stack_of({kRowA, kRowB}), 2.0);
  runtime::scroll::ScrollFollower f = followers.at(kRowB);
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

// kRowA row whose last node holds a wrapping text of `lines` lines (each 20 high
// at the scale), the last line `advance` device pixels wide.
FlatList streamed_row(int lines, float advance, float scale, float duration = 0.2f, std::uint8_t wrap = 1) {
  FlatList list(2);
  list[0].id = kRowA;
  list[0].frame = {0, 0, 100, 40};
  list[1].id = kRowB;
  list[1].parent = 0;
  list[1].frame = {0, 0, 100, 40};
  list[1].text = el::Rc<el::TextBody>::make(el::TextBody("streamed words"));
  list[1].text.make_mut().wrap = wrap;
  list[1].text.make_mut().word_duration = duration;
  text::ParaLayout layout;
  text::LineBlock& block = text::fresh_lines(layout.segments_mut().emplace_back());
  for (int i = 0; i < lines; ++i) {
    text::BrokenLine line;
    line.advance = i + 1 == lines ? advance : 100 * scale;
    line.line_height = 20 * scale;
    block.lines.push_back(line);
  }
  if (lines >= 0) list[1].text_layout = el::Rc<text::ParaLayout>::make(std::move(layout));
  return list;
}

// The cut, worked by hand for a 20-point line: unfilled share x 20 x (0.52 for
// one line, 0.82 from the second), rounded to 1/64 point.
constexpr float kHalfOfOneLine = 333.0f / 64;      // 0.5 x 20 x 0.52 = 5.2 -> 332.8 / 64
constexpr float kThreeQuartersOfOne = 499.0f / 64;  // 0.75 x 20 x 0.52 = 7.8 -> 499.2 / 64
constexpr float kThreeQuartersOfTwo = 787.0f / 64;  // 0.75 x 20 x 0.82 = 12.3 -> 787.2 / 64

TEST(StreamedCut, TheUnfilledShareOfTheLastLineIsHeldBack) {
  struct Case {
    const char* name;
    FlatList nodes;
    float scale;
    float want;
  };
  const std::vector<Case> cases{
      {"one line half full", streamed_row(1, 50, 1), 1, kHalfOfOneLine},
      {"a second line a quarter full", streamed_row(2, 25, 1), 1, kThreeQuartersOfTwo},
      {"measured in device pixels", streamed_row(1, 100, 2), 2, kHalfOfOneLine},
      {"a full last line", streamed_row(2, 100, 1), 1, 0},
      {"an overlong last line counts as full", streamed_row(1, 130, 1), 1, 0},
      {"a text that does not wrap", streamed_row(1, 50, 1, 0.2f, 0), 1, 0},
      {"a text without word reveal", streamed_row(1, 50, 1, -1), 1, 0},
      {"no lines", streamed_row(0, 0, 1), 1, 0},
      {"no layout", streamed_row(-1, 0, 1), 1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(streamed_cut(c.nodes, 0, c.scale), c.want) << c.name;
}

// kRowA streaming row of a known stack aims below its extent by its cut; once
// the hold window has ended it never aims below what it shows or aimed at.
TEST_F(Stacks, AStreamingRowAimsBelowItsExtentAndNeverShrinksItsAim) {
  const auto streaming = [](float height, float advance) {
    FlatList list = stack_of({});
    FlatList row = streamed_row(1, advance, 1);
    row[0].parent = 1;
    row[0].frame.height = height;
    row[0].streaming = true;
    row[1].parent = 2;
    list.push_back(row[0]);
    list.push_back(row[1]);
    return list;
  };
  commit(streaming(40, 50), 1.0);
  EXPECT_EQ(followers.at(kRowA).target, 40.0f);  // a new stack lands at once
  EXPECT_TRUE(followers.at(kRowA).streaming);
  commit(streaming(60, 25), 2.0);
  EXPECT_EQ(followers.at(kRowA).target, 60.0f - kThreeQuartersOfOne);
  EXPECT_TRUE(followers.at(kRowA).ever_streamed);
  const float aimed = followers.at(kRowA).target;
  followers.at(kRowA).value = aimed + 3;
  commit(streaming(50, 50), 3.0);
  EXPECT_EQ(followers.at(kRowA).target, aimed);
  followers.at(kRowA).value = 45;
  commit(streaming(50, 50), 4.0);
  EXPECT_EQ(followers.at(kRowA).target, 45.0f);
}

// The row's resize spring drives its follower unless it streams; a new row
// under a transaction spring takes 1.15 of its duration as a lower bound.
TEST_F(Stacks, RowsTakeTheirResizeSpringAndTheTransactionsDurationHint) {
  commit(stack_of({kRowA, kRowB}), 1.0);
  FlatList next = stack_of({kRowA, kRowB, kRowC});
  visual_mut(next[2]).spring_spec = kelp_motion::SpringSpec{0.5f, 0.1f};
  visual_mut(next[3]).spring_spec = kelp_motion::SpringSpec{0.5f, 0.1f};
  next[3].streaming = true;
  tx.motion = runtime::MotionOverride{.spring = runtime::SpringSpec{.duration = 0.2f, .bounce = 0}};
  commit(std::move(next), 2.0);
  EXPECT_EQ(followers.at(kRowA).mode, runtime::scroll::FollowMode::own_spring);
  EXPECT_EQ(followers.at(kRowA).own_duration, 0.5f);
  EXPECT_EQ(followers.at(kRowA).own_bounce, 0.1f);
  EXPECT_EQ(followers.at(kRowB).mode, runtime::scroll::FollowMode::shared);
  EXPECT_FLOAT_EQ(followers.at(kRowC).duration_hint, 1.15f * 0.2f);
  EXPECT_EQ(followers.at(kRowA).duration_hint, 0.0f);
}

TEST_F(Stacks, RowsBackInAnotherOrderAreDisplacedByTheirShownExtents) {
  struct Case {
    const char* name;
    std::vector<NodeId> after;
    MotionMode mode;
    bool reduced;
    std::unordered_map<NodeId, float> offsets;
  };
  // Rows of 20 with no gap: old tops kRowA 0, kRowB 20, kRowC 40.
  const std::vector<Case> cases{
      {"C to the front", {kRowC, kRowA, kRowB}, {}, false, {{kRowC, 40}, {kRowA, -20}, {kRowB, -20}}},
      {"the same order", {kRowA, kRowB, kRowC}, {}, false, {}},
      {"B removed: the others keep their order", {kRowA, kRowC}, {}, false, {}},
      {"an instant commit", {kRowC, kRowA, kRowB}, {.instant = true}, false, {}},
      {"reduced motion", {kRowC, kRowA, kRowB}, {}, true, {}},
  };
  for (const Case& c : cases) {
    stacks.clear();
    followers.clear();
    commit(stack_of({kRowA, kRowB, kRowC}), 0);
    commit(stack_of(c.after), 1, c.mode, {400, 300}, c.reduced);
    EXPECT_EQ(stacks.at(1).reorder, c.offsets) << c.name;
  }
}

kelp_layout::style::FullStyle column_style(box_layout::Length gap) {
  kelp_layout::style::FullStyle f;
  f.display = box_layout::Display::Flex;
  f.flex_direction = box_layout::FlexDirection::Column;
  f.gap = {box_layout::Length::points(0), gap};
  return f;
}

TEST(ColumnGap, OnlyASingleColumnWithAGapInPointsHasOne) {
  using box_layout::Length;
  struct Case {
    const char* name;
    std::function<void(kelp_layout::style::FullStyle&)> change;
    float gap;
  };
  const std::vector<Case> cases{
      {"a column", {}, 8},
      {"a reversed column", [](auto& f) { f.flex_direction = box_layout::FlexDirection::ColumnReverse; }, 8},
      {"a row", [](auto& f) { f.flex_direction = box_layout::FlexDirection::Row; }, 0},
      {"a column that wraps", [](auto& f) { f.flex_wrap = box_layout::FlexWrap::Wrap; }, 0},
      {"a grid", [](auto& f) { f.display = box_layout::Display::Grid; }, 0},
      {"a block", [](auto& f) { f.display = box_layout::Display::Block; }, 0},
      {"a gap in percent", [](auto& f) { f.gap.height = Length::percent(0.1f); }, 0},
  };
  for (const Case& c : cases) {
    kelp_layout::style::FullStyle f = column_style(Length::points(8));
    if (c.change) c.change(f);
    EXPECT_EQ(column_gap(kelp_layout::style::Style::compact(f)), c.gap) << c.name;
  }
}

// The commit's layout store gives the stack its gap, and rows that come back
// in another order are displaced by their extents with the gap between them.
TEST_F(Stacks, RowsBackInAnotherOrderCountTheStacksGap) {
  kelp_layout::store::LayoutStore store = kelp_layout::store::LayoutStore::with_capacity(4);
  store.begin_commit();
  const std::uint32_t slot =
      store.upsert(1, 1, kelp_layout::style::Style::compact(column_style(box_layout::Length::points(6))),
                   kelp_layout::store::Measure{}, store.scratch_height(), false)
          .slot;
  const auto with_gap = [&](FlatList list) {
    list[1].layout_slot = slot;
    return list;
  };
  const auto commit_with_store = [&](FlatList list, double t) {
    const ApplyPlan plan{.old_nodes = list, .new_nodes = list, .tx = tx, .mode = {}, .hold = hold, .layout = &store};
    follow_stacks_on_commit(stacks, followers, {.plan = plan, .t = t, .window = {400, 300}});
  };
  commit_with_store(with_gap(stack_of({kRowA, kRowB, kRowC})), 0);
  EXPECT_EQ(stacks.at(1).gap, 6);
  commit_with_store(with_gap(stack_of({kRowC, kRowA, kRowB})), 1);
  // Old tops with gap 6: kRowA 0, kRowB 26, kRowC 52; new: kRowC 0, kRowA 26, kRowB 52.
  const std::unordered_map<NodeId, float> want{{kRowC, 52}, {kRowA, -26}, {kRowB, -26}};
  EXPECT_EQ(stacks.at(1).reorder, want);
}

}  // namespace
}  // namespace kelp::commit::apply::motion
