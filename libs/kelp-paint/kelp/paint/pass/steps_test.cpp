/*
 * Checks the small steps of the paint pass one by one: scaled time and subtree clocks, reveal
 * marks, visibility, scroll edges, wake deadlines, tag padding and the reasons for another frame.
 * Most tests use plain values worked out by hand, without a scene or a runtime.
 */
#include <gtest/gtest.h>

#include "kelp/paint/pass/anim_why.h"
#include "kelp/paint/pass/observers.h"
#include "kelp/paint/pass/time_step.h"

namespace kelp::paint::pass {
namespace {

TEST(PaintTime, ScaledStepMovesTheMotionTimeAndClocks) {
  // The step of 0.2 is scaled to 0.1 and joins the 0.25 that waited, giving 0.35. The clock delta
  // is counted from `seen`, so it is 1.1 and also covers the time added before this pass.
  MotionTime t{.time_scale = 0.5f, .time = 10, .seen = 9, .pending_step = 0.25f};
  const FrameStep s = advance_time(t, 0.2);
  EXPECT_FLOAT_EQ(s.step, 0.35f);
  EXPECT_DOUBLE_EQ(t.time, 10.1);
  EXPECT_DOUBLE_EQ(s.clock_delta, 10.1 - 9);
  EXPECT_EQ(t.pending_step, 0.0f);
  std::vector<SubtreeClock> clocks{{.time = 1, .rate = 1, .users = 1}, {.time = 1, .rate = 2, .users = 1},
                                   {.time = 1, .rate = 0, .users = 1}, {.time = 1, .rate = 1, .users = 0}};
  // The clock of rate 2 gains 2 * 0.5 = 1. The paused one and the one without users hold.
  advance_clocks(clocks, 0.5);
  EXPECT_EQ(clocks[0].time, 1.0);  // entry 0 is the motion time itself
  EXPECT_EQ(clocks[1].time, 2.0);
  EXPECT_EQ(clocks[2].time, 1.0);
  EXPECT_EQ(clocks[3].time, 1.0);
  MotionTime still{.time_scale = 0, .time = 3, .seen = 3};
  EXPECT_EQ(advance_time(still, 1.0).clock_delta, 0.0);
}

TEST(PaintTime, RevealMarksCountWhileYoungOnAMovingClock) {
  // At time 2.0 the word from 1.9 is 0.1 old, under the duration of 0.5. One young word keeps the
  // whole mark, the older word included.
  RevealMark young{.words = {{0, 1.0}, {6, 1.9}}, .duration = 0.5f};
  EXPECT_TRUE(settle_reveal(young, 2.0, true));
  EXPECT_FALSE(settle_reveal(young, 2.0, false));  // a paused clock: kept, not counted
  EXPECT_EQ(young.words.size(), 2u);
  // The second word's age is exactly the duration, which already counts as old.
  RevealMark old{.words = {{0, 1.0}, {6, 1.5}}, .duration = 0.5f};
  EXPECT_FALSE(settle_reveal(old, 2.0, true));
  EXPECT_TRUE(old.words.empty());
}

TEST(PaintObservers, Visibility) {
  const VisibleArea window{.width = 100, .height = 100};
  struct Case {
    Rect rect;
    VisibleArea area;
    bool visible;
  };
  // The large rect shows 100 * 100 = 10000, above half of the viewport's area though only a
  // quarter of its own. In the last case the offset of 60 moves the rect from y 100 to 40, so its
  // bottom just meets the override height of 50.
  const Case cases[] = {
      {{0, 0, 10, 10}, window, true},
      {{95, 0, 10, 10}, window, true},   // exactly half visible
      {{96, 0, 10, 10}, window, false},
      {{-50, -50, 200, 200}, window, true},  // larger than the viewport: half of the viewport suffices
      {{0, 100, 10, 10}, window, false},
      {{0, 100, 10, 10}, {.width = 100, .height = 100, .override_height = 50, .override_offset = 60}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(is_visible(c.rect, c.area), c.visible);
}

TEST(PaintObservers, ScrollEdgesReportChangesOnly) {
  EdgeState s;
  EXPECT_EQ(scroll_end_event(s, 0, 100), false);  // the first pass always reports
  EXPECT_EQ(scroll_end_event(s, 50, 100), std::nullopt);
  EXPECT_EQ(scroll_end_event(s, 99, 100), true);
  EXPECT_EQ(scroll_end_event(s, 100, 100), std::nullopt);
  // The end begins at 100 - 1 = 99, so 98.5 has left it again.
  EXPECT_EQ(scroll_end_event(s, 98.5, 100), false);
  EXPECT_EQ(scroll_remaining_event(s, 0, 1000, std::nullopt, 100, 300), true);
  // The second limit cuts the remaining distance to 200, below the node height of 300, which
  // outweighs the threshold of 100.
  EXPECT_EQ(scroll_remaining_event(s, 0, 1000, 200.0, 100, 300), false);
}

TEST(PaintObservers, DeadlineAndTags) {
  EXPECT_EQ(wake_deadline(std::nullopt, 3.0, 2.0, 0.5f, 100.0), 102.0);
  EXPECT_EQ(wake_deadline(101.0, 3.0, 2.0, 0.5f, 100.0), 101.0);
  // A deadline already passed wakes at the current frame time, not before it.
  EXPECT_EQ(wake_deadline(std::nullopt, 1.0, 2.0, 1.0f, 100.0), 100.0);
  EXPECT_EQ(wake_deadline(std::nullopt, 3.0, 2.0, 0.0f, 100.0), std::nullopt);
  std::vector<std::uint32_t> tags{7};
  pad_tags(tags, 3);
  EXPECT_EQ(tags, (std::vector<std::uint32_t>{7, 0, 0}));
}

TEST(PaintResult, ReasonsAndAnotherFrame) {
  const PassResult quiet = pass_result({});
  EXPECT_EQ(quiet.why, 0u);
  EXPECT_FALSE(quiet.another_frame);
  const PassResult r = pass_result({.low = anim_why::SCROLL | anim_why::LIVE, .loop = true, .scale_settle_snap = true,
                                    .text_flights = true});
  // The names follow an order of their own: "live" comes last although it was passed in `low`
  // together with "scroll".
  EXPECT_EQ(anim_why_names(r.why),
            (std::vector<std::string>{"scroll", "loop", "scale-settle", "text-flight", "live"}));
  EXPECT_TRUE(r.another_frame);
  EXPECT_TRUE(pass_result({.events_queued = true}).another_frame);
}

}  // namespace
}  // namespace kelp::paint::pass
