/*
 * Checks how stacks and followers become growing lists and tracks, first through the two free
 * conversions and then through a whole feed. The conversion tests fill records by hand and compare
 * field by field, also asking `growth_moving` whether the resulting track still moves. The feed
 * test goes from no stacks, through an empty map, to one stack with a row, since each step takes a
 * different way through `gather`.
 */
#include "kelp/el/visual.h"
#include "kelp/paint/feed/effect_feed_growth.h"

#include <gtest/gtest.h>

namespace kelp::paint::feed {
namespace {

TEST(GrowthFeed, AFollowingStackIsAGrowingList) {
  commit::apply::motion::FollowStackState s;
  s.rows = {4, 5};
  s.row_tops = {{4, 8}, {5, 40}};
  // The insets and the gap all differ (8, 6 and 2), so a mix-up between start, trailing and gap
  // fails.
  s.top_inset = 8;
  s.bottom_inset = 6;
  s.gap = 2;
  const paint::build::GrowthList l = growth_list(3, s);
  EXPECT_EQ(l.node, 3u);
  EXPECT_EQ(l.rows, s.rows);
  EXPECT_EQ(l.row_starts, (std::unordered_map<commit::NodeId, float>{{4, 8}, {5, 40}}));
  EXPECT_EQ(l.start, s.top_inset);
  EXPECT_EQ(l.trailing, s.bottom_inset);
  EXPECT_EQ(l.gap, s.gap);
}

TEST(GrowthFeed, ARowFollowerIsItsGrowthTrack) {
  struct Case {
    const char* what;
    std::optional<runtime::scroll::SpeedLine> ramp;
    bool hold = false;
    bool streaming = false;  // measured from its layout
    bool folding = false;    // may close with a reveal
  } cases[] = {
      {"settling", std::nullopt},
      {"expanding, pushing its content", runtime::scroll::SpeedLine{.intercept = -3, .slope = 0.5f}},
      {"held", std::nullopt, true},
      {"streaming", std::nullopt, false, true},
      {"removed, folding away", std::nullopt, false, false, true},
  };
  // One flag or ramp is set per case, so a value that lands in the wrong field shows in the cases
  // that leave it unset.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    runtime::scroll::ScrollFollower f;
    f.value = 12;
    f.velocity = -40;
    f.target = 30;
    f.ramp = c.ramp;
    f.growth_hold = c.hold;
    f.streaming = c.streaming;
    const paint::build::GrowthTrack t = growth_track(f, c.folding);
    EXPECT_EQ(t.value, f.value);
    EXPECT_EQ(t.velocity, f.velocity);
    EXPECT_EQ(t.target, f.target);
    EXPECT_EQ(t.hold, c.hold);
    EXPECT_EQ(t.push, c.ramp.has_value());
    // Without a ramp the push must be zero; the expanding case expects slope 0.5 and offset -3.
    EXPECT_EQ(t.push_slope, c.ramp ? c.ramp->slope : 0);
    EXPECT_EQ(t.push_offset, c.ramp ? c.ramp->intercept : 0);
    EXPECT_EQ(t.fit_to_layout, c.streaming);
    EXPECT_EQ(t.reserved != 0, c.folding);
    EXPECT_TRUE(paint::build::growth_moving(t));  // 18 points from its target
  }
}

// A row whose shown extent lags behind keeps that much of its bottom revealed; once it
// has caught up, the lag alone keeps the row moving until it is gone.
TEST(GrowthFeed, ARowsLagIsItsRevealFloor) {
  struct Case {
    float level;
    // A lag of 0.01 already counts as caught up, while 4.5 keeps the row moving.
    bool moving;
  } cases[] = {{0, false}, {0.01f, false}, {4.5f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    runtime::scroll::ScrollFollower f;
    // Value and target are equal, so the distance to the target cannot be what keeps the row
    // moving.
    f.value = f.target = 30;
    f.level = c.level;
    const paint::build::GrowthTrack t = growth_track(f, false);
    EXPECT_EQ(t.reveal_floor, c.level);
    EXPECT_EQ(paint::build::growth_moving(t), c.moving);
  }
}

TEST(GrowthFeed, NoFollowingStackNoGrowingList) {
  GrowthFeed feed;
  const commit::IdIndex index;
  // Nothing has been read yet, so the stacks pointer is still null; the next check reaches the
  // same answer through an empty map.
  EXPECT_EQ(feed.gather(index, 1), nullptr);
  const commit::apply::motion::FollowStacks none;
  feed.read(&none, nullptr);
  EXPECT_EQ(feed.gather(index, 1), nullptr);
  commit::apply::motion::FollowStacks one{{3, {.rows = {4}}}};
  // Follower 5 belongs to no stack's rows: tracks are found by walking the rows, so it must get
  // none.
  commit::apply::motion::RowFollowers followers{{4, {}}, {5, {}}};
  feed.read(&one, &followers);
  const paint::build::GrowthWorld* world = feed.gather(index, 2);
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(world->lists.size(), 1u);
  EXPECT_EQ(world->scale, 2);
  EXPECT_NE(feed.track(4), nullptr);
  // 3 is the stack's own id, and only its rows have tracks.
  EXPECT_EQ(feed.track(3), nullptr);
  EXPECT_EQ(feed.track(5), nullptr) << "a follower no stack holds";
  EXPECT_FALSE(feed.moving());
  // Changed after the gathering and without another one: `moving` must see the stack as it is now.
  one.at(3).moving = true;
  EXPECT_TRUE(feed.moving());
}

}  // namespace
}  // namespace kelp::paint::feed
