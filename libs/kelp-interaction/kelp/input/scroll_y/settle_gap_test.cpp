// The settle gap of a pinned container: its drawn bottom moving down opens it, the
// content stack's growth fills it, it waits 0.12 s after the last growth and then
// closes on its follower; reduced motion or a stack without the gap leave none.
#include "kelp/input/scroll_y/settle_gap.h"

#include <gtest/gtest.h>

namespace kelp::input::scroll_y {
namespace {

using commit::scroll_requests::SettleGap;

// One update for a pinned container the gap applies to. The elapsed time stays at one 60 Hz frame
// whatever clock is passed, so a test can jump the clock without giving the follower a longer
// step.
GapFrame gap_at(double clock, float bottom, float top = 0) {
  return {.pinned = true, .applies = true, .top = top, .bottom = bottom, .clock = clock, .elapsed = 1.0f / 60};
}

TEST(SettleGap, ABottomEdgeThatMovesDownOpensTheGapAndGrowthFillsIt) {
  SettleGap g;
  GapFrame first = gap_at(1.0, 100);
  // Growth at 1.0 holds the follower until 1.12, so the updates at 1.05 and 1.1 change the gap
  // only through the edge and the growth.
  first.growing = true;
  EXPECT_FALSE(update_gap(g, first)) << "the first update only takes the baseline";
  EXPECT_EQ(g.value(), 0.0f);
  EXPECT_TRUE(update_gap(g, gap_at(1.05, 130)));
  EXPECT_FLOAT_EQ(g.value(), 30.0f) << "the content stays where it was drawn";
  EXPECT_FALSE(g.active) << "the follower waits 0.12 s after the last growth";
  GapFrame grown = gap_at(1.1, 130);
  grown.growth = 10;
  update_gap(g, grown);
  EXPECT_FLOAT_EQ(g.value(), 20.0f) << "what the rows grew fills the gap";
  EXPECT_FALSE(g.active);
}

TEST(SettleGap, OnceTheWaitIsOverTheFollowerClosesTheGap) {
  SettleGap g;
  GapFrame first = gap_at(1.0, 100);
  first.growing = true;
  update_gap(g, first);
  update_gap(g, gap_at(1.05, 140));
  ASSERT_FLOAT_EQ(g.value(), 40.0f);
  float last = g.value();
  double t = 1.05;
  int frames = 0;
  // The cap of 240 frames, 4 seconds, ends the loop even if the gap never closes.
  for (; frames < 240 && g.value() > 0.0f; ++frames) {
    t += 1.0 / 60;
    update_gap(g, gap_at(t, 140));
    EXPECT_LE(g.value(), last) << frames;
    last = g.value();
  }
  EXPECT_EQ(g.value(), 0.0f);
  // The first four updates, up to about 1.117, still fall inside the wait that ends at 1.12.
  EXPECT_GT(frames, 6) << "it closes over frames, not at once";
  EXPECT_LT(frames, 240);
  EXPECT_FALSE(update_gap(g, gap_at(t + 1.0 / 60, 140))) << "a closed gap moves nothing";
}

TEST(SettleGap, AContainerThatMovesDownWholeOpensNone) {
  SettleGap g;
  update_gap(g, gap_at(1.0, 100, 0));
  // Top and bottom both move by 30, so the height stays 100 and nothing opens.
  update_gap(g, gap_at(1.05, 130, 30));
  EXPECT_EQ(g.value(), 0.0f);
}

TEST(SettleGap, ReducedMotionOrAStackWithoutTheGapKeepsItAtZero) {
  SettleGap g;
  update_gap(g, gap_at(1.0, 100));
  update_gap(g, gap_at(1.05, 130));
  ASSERT_GT(g.value(), 0.0f);
  // The edge drops another 30 here, yet the open gap must vanish, not widen.
  GapFrame off = gap_at(1.1, 160);
  off.applies = false;
  EXPECT_FALSE(update_gap(g, off));
  EXPECT_EQ(g.value(), 0.0f);
  EXPECT_FALSE(g.baseline);
  update_gap(g, off);
  EXPECT_EQ(g.value(), 0.0f);
}

TEST(SettleGap, AContainerThatIsNotPinnedKeepsItsGapAndAddsNothing) {
  SettleGap g;
  GapFrame first = gap_at(1.0, 100);
  first.growing = true;  // the follower waits until 1.12
  update_gap(g, first);
  update_gap(g, gap_at(1.05, 130));
  // The edge drops 40 more while the follower still waits, so a changed gap could only come from
  // the edge.
  GapFrame loose = gap_at(1.06, 170);
  loose.pinned = false;
  update_gap(g, loose);
  EXPECT_FLOAT_EQ(g.value(), 30.0f);
}

}  // namespace
}  // namespace kelp::input::scroll_y
