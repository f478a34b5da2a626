// A window's paint tells the elements that watch them of their scroll edges, their
// place and their visibility: once when first seen, then on every change, through
// the next input pass, in that order.
#include "kelp/paint/feed/observer_events.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/keys/gesture_entry.h"
#include "kelp/runtime/cx.h"
#include "kelp/runtime/paint/testing/window.h"
#include "kelp/runtime/runtime.h"
#include "kelp_motion/scene/scene.h"

namespace kelp::runtime::paint {
namespace {

struct Told {
  std::vector<bool> at_end, far, visible;
};
Told told;

// list (320 x 200, scrolls, 600 of content: a 300 gap, spot of 320 x 40, a 260 tail).
// The list reports its end, and whether more than 150 (or its height) remains.
el::El watched_list(el::StateRef) {
  el::El spot = el::El().key("spot").size(320, 40);
  spot.handlers_mut().on_visible =
      el::states::erase<void(bool, el::Tx&)>([](testing::NoState&, bool v, el::Tx&) { told.visible.push_back(v); });
  el::El list = el::El::column()
                    .key("list")
                    .size(320, 200)
                    .scroll(el::ScrollKind::Plain)
                    .child(el::El().key("gap").size(320, 300))
                    .child(std::move(spot))
                    .child(el::El().key("tail").size(320, 260));
  list.handlers_mut().on_at_end =
      el::states::erase<void(bool)>([](testing::NoState&, bool v) { told.at_end.push_back(v); });
  list.handlers_mut().on_far_from_end = el::FarFromEnd{
      .threshold = 150, .fn = el::states::erase<void(bool)>([](testing::NoState&, bool v) { told.far.push_back(v); })};
  return el::El::column().key("app").child(std::move(list));
}

void scroll_by(testing::Window& w, float dy) {
  gesture::queue_wheel(w.rt, {.dy = dy, .x = 10, .y = 100, .precise = true});
  for (int i = 0; i < 30; ++i) w.frame(0.1);  // the wheel's motion settles
}

TEST(ObserverEvents, ScrollEdgesAndVisibilityAreToldOnceWhenFirstSeenThenOnEveryChange) {
  struct Step {
    const char* name;
    float wheel;  // 0: no scroll
    double offset;
    Told want;  // everything told since the window opened
  };
  const std::vector<Step> steps{
      {"first paints: far from the end, spot not visible (nothing to tell)", 0, 0, {{false}, {true}, {}}},
      {"a still window tells nothing more", 0, 0, {{false}, {true}, {}}},
      {"scrolled by 150: spot at 150..190 in a window of 200 is visible", -150, 150, {{false}, {true}, {true}}},
      {"at the end (400): nothing remains, spot at -100..-60 out of view", -400, 400, {{false, true}, {true, false},
                                                                           {true, false}}},
      {"back to 250: 150 remains, no more than the list's height", 150, 250, {{false, true, false}, {true, false},
                                                                            {true, false, true}}},
      {"back to the top: far again, spot out of view", 400, 0, {{false, true, false}, {true, false, true},
                                                               {true, false, true, false}}},
  };
  told = {};
  testing::Window w(watched_list);
  w.frame(0.25);
  w.frame(0.25);  // the first paint's events are heard in the next frame's input pass
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    if (s.wheel != 0) scroll_by(w, s.wheel);
    w.frame(0.1);
    EXPECT_NEAR(w.offset("list"), s.offset, 0.01);
    EXPECT_EQ(told.at_end, s.want.at_end);
    EXPECT_EQ(told.far, s.want.far);
    EXPECT_EQ(told.visible, s.want.visible);
  }
}

bool tail_shown = true;

// list (320 x 200, scrolls) > head (150) [, tail (300)]: 250 of room with the tail.
el::El shrinking_list(el::StateRef) {
  el::El list = el::El::column()
                    .key("list")
                    .size(320, 200)
                    .scroll(el::ScrollKind::Plain)
                    .child(el::El().key("head").size(320, 150));
  if (tail_shown) list = std::move(list).child(el::El().key("tail").size(320, 300).background({1, 1, 1, 1}));
  list.handlers_mut().on_at_end =
      el::states::erase<void(bool)>([](testing::NoState&, bool v) { told.at_end.push_back(v); });
  list.handlers_mut().on_far_from_end = el::FarFromEnd{
      .threshold = 50, .fn = el::states::erase<void(bool)>([](testing::NoState&, bool v) { told.far.push_back(v); })};
  return el::El::column().key("app").child(std::move(list));
}

// The tail leaves: while it fades out it is still drawn, but the list already ends
// where its head does, and says so.
TEST(ObserverEvents, AChildOnItsWayOutNoLongerHoldsTheEndAway) {
  told = {};
  tail_shown = true;
  testing::Window w(shrinking_list);
  w.frame(0.25);
  w.frame(0.25);
  ASSERT_EQ(told.at_end, std::vector<bool>{false});
  ASSERT_EQ(told.far, std::vector<bool>{true});
  const commit::NodeId tail = w.node("tail").id;
  tail_shown = false;
  w.commit_next_frame();
  w.frame(1.0 / 60);
  w.frame(1.0 / 60);  // heard in the next input pass
  ASSERT_EQ(w.rt.motion->presence_state(tail).first, kelp_motion::Leaving) << "the tail is still on its way out";
  EXPECT_EQ(told.at_end, (std::vector<bool>{false, true}));
  EXPECT_EQ(told.far, (std::vector<bool>{true, false}));
}

// The kinds of the watchers' events the last paint queued, in queue order.
std::vector<EventKind> queued_watch_kinds(testing::Window& w) {
  std::vector<QueuedEvent> records = w.rt.events.take();
  std::vector<EventKind> kinds;
  for (const QueuedEvent& r : records) {
    if (r.event.kind >= EventKind::scroll_end && r.event.kind <= EventKind::visibility) kinds.push_back(r.event.kind);
  }
  w.rt.events.append(std::move(records));
  return kinds;
}

el::RectTxHandler ignore_rect() {
  return el::states::erase<void(const el::Rect&, el::Tx&)>([](testing::NoState&, const el::Rect&, el::Tx&) {});
}

// app > list (320 x 100, scrolls, 300 of content) watching both its edges, and under
// it a card watching its place in the window, on the screen, and its visibility.
el::El every_watcher(el::StateRef) {
  el::El list = el::El::column()
                    .key("list")
                    .size(320, 100)
                    .scroll(el::ScrollKind::Plain)
                    .child(el::El().key("content").size(320, 300));
  list.handlers_mut().on_at_end = el::states::erase<void(bool)>([](testing::NoState&, bool) {});
  list.handlers_mut().on_far_from_end =
      el::FarFromEnd{.threshold = 50, .fn = el::states::erase<void(bool)>([](testing::NoState&, bool) {})};
  el::El card = el::El().key("card").size(40, 30);
  card.handlers_mut().on_layout_tx = ignore_rect();
  card.handlers_mut().on_drawn_layout_tx = ignore_rect();
  card.handlers_mut().on_visible = el::states::erase<void(bool, el::Tx&)>([](testing::NoState&, bool, el::Tx&) {});
  return el::El::column().key("app").child(std::move(list)).child(std::move(card));
}

TEST(ObserverEvents, APaintQueuesScrollEdgesThenLayoutChangesThenVisibility) {
  testing::Window w(every_watcher);
  w.frame(0.25);
  EXPECT_EQ(queued_watch_kinds(w),
            (std::vector<EventKind>{EventKind::scroll_end, EventKind::scroll_remaining, EventKind::layout_change,
                                    EventKind::drawn_layout_change, EventKind::visibility}));
}

// app > vp (320 x 100, scrolls, watching its end) > list of 10 virtual rows of 20
// points, whose handler hears the rows it shows.
el::El rows_under_an_edge(el::StateRef) {
  el::El list =
      el::El::column()
          .key("list")
          .virtual_rows([](const testing::NoState&, std::uint64_t i) { return "r" + std::to_string(i); },
                        [](const testing::NoState&, std::uint64_t) { return el::El::column().height(20); }, 10, 20)
          .growth({});
  list.handlers_mut().on_visible_rows =
      el::states::erase<void(std::size_t, std::size_t)>([](testing::NoState&, std::size_t, std::size_t) {});
  el::El vp = el::El::column().key("vp").size(320, 100).scroll(el::ScrollKind::Plain).child(std::move(list));
  vp.handlers_mut().on_at_end = el::states::erase<void(bool)>([](testing::NoState&, bool) {});
  return el::El::column().key("app").child(std::move(vp));
}

// The viewport moves to its end after the frame's commit, as a wheel's scroll steps
// between commits: the paint finds both its new edge and its new rows, and queues the
// edge first.
TEST(ObserverEvents, ScrollEdgesComeBeforeTheVisibleRowsTheSameScrollMoved) {
  testing::Window w(rows_under_an_edge);
  w.frame(0.25);
  w.frame(0.25);
  ASSERT_EQ(queued_watch_kinds(w), std::vector<EventKind>{}) << "the first paints' events were heard";
  w.driver.state.scroll_states.at(w.node("vp").id).y.offset = 100;
  w.rt.services.paint->paint(w.rt, false, 0.0);
  EXPECT_EQ(queued_watch_kinds(w), (std::vector<EventKind>{EventKind::scroll_end, EventKind::visible_rows}));
}

std::vector<el::Rect> places_heard;
int badge_view_runs = 0;
// The view's runs move the badge by a point each, up to the fifteenth.
constexpr int kLastMovingRun = 15;
// What the application's own state adds to the box.
float box_grown = 0;

// A view that reads the box's rectangle with a comparison that never holds it equal:
// each frame commits again for that read alone, until the reads go quiet. Right of the
// box (as wide as 100 + the runs so far) a badge watches its place on the screen.
el::El restless_reader(el::StateRef) {
  ++badge_view_runs;
  if (runtime::Cx* cx = runtime::Cx::current()) {
    cx->read_rect("box",
                  runtime::PlainCompare{.fn = [](const void*, const el::Rect&, const el::Rect&) { return false; }});
  }
  el::El badge = el::El().key("badge").size(24, 30);
  badge.handlers_mut().on_drawn_layout_tx = el::states::erase<void(const el::Rect&, el::Tx&)>(
      [](testing::NoState&, const el::Rect& r, el::Tx&) { places_heard.push_back(r); });
  const float box = 100.0f + static_cast<float>(std::min(badge_view_runs, kLastMovingRun)) + box_grown;
  return el::El::column().key("app").size(320, 200).child(el::El()
                                                              .key("row")
                                                              .direction(el::FlexDirection::Row)
                                                              .child(el::El().key("box").size(box, 30))
                                                              .child(std::move(badge)));
}

// Each commit runs the view three times (the read always changes), and the badge
// slides to each new place. While the reads count, the runtime tells the badge of
// every move of its layout; once they have been quiet for more than three commits it
// takes the places silently, and the paint tells the badge where it was drawn once it
// has come to rest there. A commit of the application's own lets the reads count
// again.
TEST(ObserverEvents, OnceTheLayoutReadsAreQuietTheRestingPlaceIsToldByThePaint) {
  struct Step {
    const char* name;
    double seconds;
    float grow;                     // the application grows the box by this and commits
    std::vector<EventKind> queued;  // by this frame's paint
    float badge_x;                  // where it is laid out
  };
  const std::vector<Step> steps{
      {"first commit: runs 1 to 3", 0.02, 0, {EventKind::drawn_layout_change}, 103},
      {"a commit for the read alone (1 in a row)", 0.02, 0, {EventKind::drawn_layout_change}, 106},
      {"2 in a row", 0.02, 0, {EventKind::drawn_layout_change}, 109},
      {"3 in a row", 0.02, 0, {EventKind::drawn_layout_change}, 112},
      {"4 in a row: quiet, but the badge still slides", 0.02, 0, {}, 115},
      {"the slide ends: the paint tells the resting place", 1.0, 0, {EventKind::flagged}, 115},
      {"the place heard runs the view again; it no longer moves", 0.02, 0, {}, 115},
      {"still", 1.0, 0, {}, 115},
      {"the application grows the box: the runtime tells the move again",
       0.02,
       20,
       {EventKind::drawn_layout_change},
       135},
      {"the move heard runs the view again; nothing moves", 1.0, 0, {}, 135},
  };
  places_heard = {};
  badge_view_runs = 0;
  box_grown = 0;
  testing::Window w(restless_reader);
  std::vector<el::Rect> heard;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    if (s.grow != 0) {
      box_grown += s.grow;
      w.commit_next_frame();
    }
    w.frame(s.seconds);
    EXPECT_EQ(queued_watch_kinds(w), s.queued);
    EXPECT_EQ(w.node("badge").rect.x0, s.badge_x);
    EXPECT_EQ(places_heard, heard) << "the last paint's place is heard in the next frame";
    if (!s.queued.empty()) heard.push_back({s.badge_x, 0, 24, 30});
  }
  EXPECT_TRUE(w.rt.events.empty());
}

}  // namespace
}  // namespace kelp::runtime::paint
