// A window's paint tells the elements that watch them of their scroll edges and
// of their visibility: once when first seen, then on every change, through the
// next input pass.
#include "kelp/paint/feed/observer_events.h"

#include <gtest/gtest.h>

#include <vector>

#include "kelp/el/el.h"
#include "kelp/keys/gesture_entry.h"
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

}  // namespace
}  // namespace kelp::runtime::paint
