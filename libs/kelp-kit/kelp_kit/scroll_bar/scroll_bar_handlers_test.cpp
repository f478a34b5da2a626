/*
 * Drives the scroll bar's handlers on a hand-built ScrollBarState, with no view or window. Tests
 * feed in reports, pointer positions or drag records, then read back the live cells, the state's
 * fields and the requests left in the Tx. Time enters through the reports and the stored activity,
 * so deadlines can be checked as plain numbers. Nothing carries out the requests, so a test that
 * needs the viewport to move sets the offset itself.
 */
#include "kelp_kit/scroll_bar/scroll_bar_handlers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kelp_kit {
namespace {

using kelp::el::ScrollReport;
using kelp::runtime::live::SetMode;

// A bar over a 300 x 200 viewport of `max` points of room to scroll.
ScrollBarState handlers_test_bar(float max, ScrollPhase phase, double fade_deadline) {
  ScrollBarState s;
  // Stored explicitly because the pointer test reads `s.style->hover`; the fallback style would
  // serve the geometry but leaves this field empty.
  s.style = ScrollBarStyle::of(KitTheme::base(true));
  s.metrics = {.max_y = max, .viewport_width = 300, .viewport_height = 200, .shown_width = 300, .shown_height = 200};
  s.phase = phase;
  s.fade_deadline = fade_deadline;
  return s;
}

ScrollReport handlers_test_report(float offset, float max, bool scrolled, bool instant, double time) {
  return {.metrics = {.offset_y = offset, .max_y = max, .viewport_width = 300, .viewport_height = 200,
                      .shown_width = 300, .shown_height = 200},
          .scrolled = scrolled,
          .instant = instant,
          .time = time};
}

void expect_deadline(double got, double want, int row) {
  // An infinite deadline means held visible. It needs plain equality, since infinity minus
  // infinity is not a number and would fail any tolerance.
  if (std::isinf(want)) {
    EXPECT_EQ(got, want) << row;
  } else {
    EXPECT_NEAR(got, want, 1e-9) << row;
  }
}

enum class OpacityWrite { None, Set, AtOnce, Pulse };

OpacityWrite last_opacity_write(const ScrollBarState& s, std::uint64_t generation_before) {
  // The generation tells a write of an unchanged value from no write at all, which the lanes alone
  // could not show. The mode then tells what kind the last write was.
  if (s.opacity->generation() == generation_before) return OpacityWrite::None;
  switch (s.opacity->mode()) {
    case SetMode::Spring: return OpacityWrite::Set;
    case SetMode::Value: return OpacityWrite::AtOnce;
    default: return OpacityWrite::Pulse;
  }
}

TEST(ScrollBarReportTest, VisibilityFollowsThePhaseAndTheKindOfScroll) {
  // Reports arrive at time 10. A deadline of 9 has passed, so the bar is hidden, while 10.5 means
  // it is still up. The renewed deadline 11.1 is 10 plus the 0.75 s idle delay and 0.35 s more. A
  // new bar takes its opacity at once; a later switch between hiding and always shown springs
  // unless the report is instant. With 0.5 points of room the bar goes inactive and its deadline
  // is cleared.
  const struct {
    ScrollPhase before;
    double deadline_before;
    float opacity_before;
    bool auto_hide, scrolled, instant;
    float max;
    OpacityWrite write;
    // After a pulse this is the second value, 0, although the bar is being shown; the 1 it shows
    // first is read separately below.
    float opacity;  // what the cell holds after
    ScrollPhase after;
    double deadline_after;
  } cases[] = {
      // A scroll by the user shows the bar for 0.75 s, then it fades.
      {ScrollPhase::AutoHiding, -1, 0, true, true, false, 400, OpacityWrite::Pulse, 0, ScrollPhase::AutoHiding, 11.1},
      // A programmatic or instant change does not bring a hidden bar back...
      {ScrollPhase::AutoHiding, 9, 0, true, true, true, 400, OpacityWrite::None, 0, ScrollPhase::AutoHiding, 9},
      // ...but keeps a shown one up.
      {ScrollPhase::AutoHiding, 10.5, 1, true, true, true, 400, OpacityWrite::Pulse, 0, ScrollPhase::AutoHiding, 11.1},
      {ScrollPhase::AutoHiding, 9, 0, true, false, false, 400, OpacityWrite::None, 0, ScrollPhase::AutoHiding, 9},
      {ScrollPhase::New, -1, 1, true, false, false, 400, OpacityWrite::AtOnce, 0, ScrollPhase::AutoHiding, -1},
      {ScrollPhase::Always, -1, 1, true, false, true, 400, OpacityWrite::AtOnce, 0, ScrollPhase::AutoHiding, -1},
      {ScrollPhase::Always, -1, 1, true, false, false, 400, OpacityWrite::Set, 0, ScrollPhase::AutoHiding, -1},
      {ScrollPhase::AutoHiding, -1, 0, false, false, false, 400, OpacityWrite::Set, 1, ScrollPhase::Always, -1},
      {ScrollPhase::AutoHiding, -1, 0, false, false, true, 400, OpacityWrite::AtOnce, 1, ScrollPhase::Always, -1},
      {ScrollPhase::New, -1, 0, false, false, false, 400, OpacityWrite::AtOnce, 1, ScrollPhase::Always, -1},
      {ScrollPhase::Always, -1, 1, false, true, false, 400, OpacityWrite::None, 1, ScrollPhase::Always, -1},
      // Nothing to scroll: the bar is zero-sized at full opacity.
      {ScrollPhase::AutoHiding, 10.5, 0, true, true, false, 0.5f, OpacityWrite::AtOnce, 1, ScrollPhase::Inactive, -1},
  };
  for (const auto& k : cases) {
    ScrollBarState s = handlers_test_bar(400, k.before, k.deadline_before);
    // Written before the generation is sampled, so this setup does not count as a write by the
    // handler.
    s.opacity->write({k.opacity_before, 0, 0, 0}, SetMode::Value);
    const std::uint64_t before = s.opacity->generation();
    scroll_bar_report(s, handlers_test_report(10, k.max, k.scrolled, k.instant, 10), k.auto_hide);
    // The row's index, found from its address in the array, names the failing case.
    const int row = static_cast<int>(&k - cases);
    EXPECT_EQ(last_opacity_write(s, before), k.write) << row;
    EXPECT_EQ(s.opacity->read().first[0], k.opacity) << row;
    EXPECT_EQ(s.phase, k.after) << row;
    expect_deadline(s.fade_deadline, k.deadline_after, row);
    if (k.write == OpacityWrite::Pulse) {
      EXPECT_EQ(s.opacity->pulse_first()[0], 1.0f);
      // The idle delay of 0.75 s in nanoseconds.
      EXPECT_EQ(s.opacity->pulse_delay_ns(), 750'000'000u);
    }
  }
}

TEST(ScrollBarReportTest, TheThumbSlidesWhenTheContentGrowsUnderAShownBarAndJumpsWhenScrolled) {
  // Room to scroll grows from 200 to 600 points, which halves the thumb from 196 x 200 / 400 = 98
  // to 49. Unscrolled growth springs there and opens an animation window of 0.5 s after time 10; a
  // scroll jumps and leaves no window.
  const struct {
    bool scrolled;
    SetMode slot_write;
    double window_end;
  } cases[] = {{false, SetMode::Spring, 10.5}, {true, SetMode::Value, -1}};
  for (const auto& k : cases) {
    ScrollBarState s = handlers_test_bar(200, ScrollPhase::Always, -1);
    scroll_bar_report(s, handlers_test_report(0, 600, k.scrolled, false, 10), false);
    EXPECT_EQ(s.slot->mode(), k.slot_write) << k.scrolled;
    EXPECT_EQ(s.thumb->mode(), k.slot_write) << k.scrolled;
    EXPECT_EQ(s.animation_end, k.window_end);
    // 196 x 200 / 800.
    EXPECT_NEAR(s.slot->read().first[3], 49, 1e-4);
    EXPECT_NEAR(s.thumb->read().first[3], 49, 1e-4);
  }
}

TEST(ScrollBarPointerTest, NearTheEdgeTheBarStaysAndOverTheTrackTheThumbWidens) {
  ScrollBarState s = handlers_test_bar(400, ScrollPhase::AutoHiding, -1);
  s.last_activity = 4;
  // The length 65 is deliberately not the exact 196 x 200 / 600 = 65.33, so finding 65 afterwards
  // shows that a restyle keeps the length in the cell instead of measuring anew.
  s.thumb->write({4, 0, 6, 65}, SetMode::Value);
  // The steps run in order on one state. The zone's edge lies between x 279 and 281, and the
  // 14-point track begins at 286. Inside the zone the bar is held without limit; on leaving, the
  // deadline is counted from the last activity: 4 + 1.1 = 5.1.
  const struct {
    std::optional<kelp::el::Point> at;
    bool in_zone, over_track;
    float thumb_width;
    double deadline;
  } steps[] = {
      // 20 points from the right edge: in the zone, not over the 14-point track.
      {kelp::el::Point{281, 50}, true, false, 6, std::numeric_limits<double>::infinity()},
      {kelp::el::Point{290, 50}, true, true, 10, std::numeric_limits<double>::infinity()},
      {kelp::el::Point{279, 50}, false, false, 6, 5.1},
      {kelp::el::Point{290, 50}, true, true, 10, std::numeric_limits<double>::infinity()},
      {std::nullopt, false, false, 6, 5.1},
  };
  for (const auto& k : steps) {
    scroll_bar_pointer(s, k.at);
    const int row = static_cast<int>(&k - steps);
    EXPECT_EQ(s.in_zone, k.in_zone) << row;
    EXPECT_EQ(s.over_track, k.over_track) << row;
    EXPECT_EQ(s.thumb->read().first[2], k.thumb_width) << row;
    EXPECT_EQ(s.thumb->read().first[3], 65) << row;
    expect_deadline(s.fade_deadline, k.deadline, row);
  }
  const Color hover = s.style->hover;
  // The last step left the area, so this comes in afresh and must spring to the hover colour.
  scroll_bar_pointer(s, kelp::el::Point{290, 50});
  EXPECT_EQ(s.color->read().first, (Lanes{hover.r, hover.g, hover.b, hover.a}));
  EXPECT_EQ(s.color->mode(), SetMode::Spring);
}

kelp::el::DragRecord handlers_test_drag(kelp::el::DragPhase phase, float y, float scratch = 0) {
  // An x of 7 is the middle of the 14-point track.
  return {.phase = phase, .scratch = scratch, .local = {7, y}};
}

TEST(ScrollBarDragTest, HoldingTheTrackPagesUntilTheThumbReachesThePointer) {
  // Thumb 196 x 200 / 1200 long, at the top.
  ScrollBarState s = handlers_test_bar(1000, ScrollPhase::Always, -1);
  const ScrollDragTarget target{.key_path = "area/scroll"};
  // The thumb covers 0 to 32.67, so a press at 150 is below it and pages forward by one. The first
  // repeat is asked for after 300 ms, later ones after 60 ms.
  auto press = handlers_test_drag(kelp::el::DragPhase::start, 150);
  kelp::runtime::Tx tx;
  scroll_bar_drag(s, press, tx, target);
  ASSERT_EQ(tx.page_requests.size(), 1u);
  EXPECT_EQ(tx.page_requests[0].key, "area/scroll");
  EXPECT_EQ(tx.page_requests[0].pages, 1);
  EXPECT_EQ(tx.input.drag_repeat->nanos, 300'000'000);
  EXPECT_TRUE(s.pressed);

  const struct {
    bool repeat_tick;
    float offset;  // where the last pages brought the viewport
    std::size_t pages;
    bool asks_again;
  } steps[] = {{false, 0, 0, false}, {true, 0, 1, true}, {true, 800, 0, true}};
  // A plain move neither pages nor asks for a repeat. At offset 800 the thumb starts at 0.8 x (196
  // - 32.67) = 130.67 and ends at 163.33, so it covers 150: paging stops, but the repeat is still
  // requested while the press lasts.
  for (const auto& k : steps) {
    s.metrics.offset_y = k.offset;
    // A new Tx per step, so the counts hold that step's requests alone.
    kelp::runtime::Tx move;
    move.input.drag_replay = k.repeat_tick;
    auto held = handlers_test_drag(kelp::el::DragPhase::move, 150);
    scroll_bar_drag(s, held, move, target);
    EXPECT_EQ(move.page_requests.size(), k.pages);
    EXPECT_EQ(move.input.drag_repeat.has_value(), k.asks_again);
    if (k.asks_again) {
      EXPECT_EQ(move.input.drag_repeat->nanos, 60'000'000);
    }
  }
  kelp::runtime::Tx end;
  auto up = handlers_test_drag(kelp::el::DragPhase::end, 150);
  scroll_bar_drag(s, up, end, target);
  EXPECT_FALSE(s.pressed);
  EXPECT_EQ(s.page_direction, 0);
}

TEST(ScrollBarDragTest, TheThumbFollowsThePointerFromWhereItWasGrabbed) {
  ScrollBarState s = handlers_test_bar(1000, ScrollPhase::Always, -1);
  const ScrollDragTarget target{.key_path = "area/scroll"};
  const float thumb = 196.0f * 200.0f / 1200.0f;
  // The grab at 10 lies inside the thumb and asks for offset 0, so nothing jumps. Moving the
  // pointer by half of the thumb's free travel gives half of 1000, and a pointer far past the end
  // is held at 1000.
  const struct {
    kelp::el::DragPhase phase;
    float y, want;
  } steps[] = {{kelp::el::DragPhase::start, 10, 0},
               {kelp::el::DragPhase::move, 10 + (196 - thumb) / 2, 500},
               {kelp::el::DragPhase::move, 400, 1000}};
  float scratch = 0;
  for (const auto& k : steps) {
    kelp::runtime::Tx tx;
    auto d = handlers_test_drag(k.phase, k.y, scratch);
    scroll_bar_drag(s, d, tx, target);
    // Carried over by hand, because each step makes a new record. It holds the distance from the
    // thumb's top to the pointer, 10 here, which moves must leave unchanged.
    scratch = d.scratch;
    ASSERT_EQ(tx.scroll_to_keys.size(), 1u);
    EXPECT_EQ(tx.scroll_to_keys[0].key, "area/scroll");
    EXPECT_NEAR(tx.scroll_to_keys[0].y, k.want, 1e-2);
  }
  EXPECT_EQ(scratch, 10);
}

TEST(ScrollBarDragTest, OverContentThatFitsTheDragDoesNothing) {
  // Room of 0.5 is not above the threshold in `bar_geometry`, so there is no thumb to grab and the
  // press must not be recorded.
  ScrollBarState s = handlers_test_bar(0.5f, ScrollPhase::Inactive, -1);
  kelp::runtime::Tx tx;
  auto d = handlers_test_drag(kelp::el::DragPhase::start, 50);
  scroll_bar_drag(s, d, tx, {.key_path = "area/scroll"});
  EXPECT_TRUE(tx.page_requests.empty());
  EXPECT_TRUE(tx.scroll_to_keys.empty());
  EXPECT_FALSE(s.pressed);
}

}  // namespace
}  // namespace kelp_kit
