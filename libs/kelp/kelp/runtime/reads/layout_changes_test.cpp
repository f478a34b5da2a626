// Elements that watch their own rectangle hear where the paint put them, in the input
// pass after it: once when first painted, then whenever an edge moved by more than half
// a point since the last report. Those that watch their place on the screen hear the
// window's moves as well, the window's origin added.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/runtime/paint/testing/window.h"
#include "kelp/runtime/runtime.h"

namespace kelp::runtime::paint {
namespace {

struct LayoutsHeard {
  std::vector<el::Rect> in_window, on_screen;
};
LayoutsHeard layouts_heard;
// Where the view puts its two cards, read on every view run.
float card_left = 10, card_top = 20;

// app (320 x 200) > holder (padded by card_left, card_top) > row of: card (40 x 30)
// watching its window rectangle, then badge (24 x 30) watching its rectangle on the screen.
el::El watching_cards(el::StateRef) {
  el::El card = el::El().key("card").size(40, 30);
  card.handlers_mut().on_layout_tx = el::states::erase<void(const el::Rect&, el::Tx&)>(
      [](testing::NoState&, const el::Rect& r, el::Tx&) { layouts_heard.in_window.push_back(r); });
  el::El badge = el::El().key("badge").size(24, 30);
  badge.handlers_mut().on_drawn_layout_tx = el::states::erase<void(const el::Rect&, el::Tx&)>(
      [](testing::NoState&, const el::Rect& r, el::Tx&) { layouts_heard.on_screen.push_back(r); });
  el::El row = el::El().key("row").direction(el::FlexDirection::Row).child(std::move(card)).child(std::move(badge));
  return el::El::column().key("app").size(320, 200).child(
      el::El::column().key("holder").padding_left(card_left).padding_top(card_top).child(std::move(row)));
}

// Commits the view with the cards at (left, top), paints it, and runs the input pass
// that delivers what the paint queued.
void place_cards(testing::Window& w, float left, float top) {
  card_left = left;
  card_top = top;
  w.commit_next_frame();
  w.frame(0.02);
  w.frame(0.02);
}

TEST(LayoutChanges, AWatchedElementHearsItsFirstPlaceAndEveryMoveOfMoreThanHalfAPoint) {
  struct Step {
    const char* name;
    float left, top;
    std::vector<el::Rect> in_window;  // everything heard since the window opened
  };
  const el::Rect first{10, 20, 40, 30};
  const std::vector<Step> steps{
      {"first paint: heard where it is", 10, 20, {first}},
      {"nothing moved: nothing more", 10, 20, {first}},
      {"0.3 to the right: not yet", 10.3f, 20, {first}},
      {"another 0.3 (0.6 from the report): heard", 10.6f, 20, {first, {10.6f, 20, 40, 30}}},
      {"exactly 0.5 down from the report: not heard", 10.6f, 20.5f, {first, {10.6f, 20, 40, 30}}},
      {"5 down: heard", 10.6f, 25, {first, {10.6f, 20, 40, 30}, {10.6f, 25, 40, 30}}},
  };
  layouts_heard = {};
  testing::Window w(watching_cards);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    place_cards(w, s.left, s.top);
    EXPECT_EQ(layouts_heard.in_window, s.in_window);
    // The badge right of the card moves with it, and with the origin at the screen's
    // corner its place on the screen is its place in the window.
    ASSERT_EQ(layouts_heard.on_screen.size(), s.in_window.size());
    const el::Rect& card = s.in_window.back();
    EXPECT_EQ(layouts_heard.on_screen.back(), (el::Rect{card.x + 40, card.y, 24, 30}));
  }
}

TEST(LayoutChanges, MovingTheWindowTellsOnlyTheElementsThatWatchTheScreen) {
  struct Move {
    const char* name;
    std::vector<std::array<float, 2>> origins;  // reported before the next frame
    bool queued;                                // by the last report
    std::vector<el::Rect> on_screen;            // heard since the cards were first placed
  };
  const el::Rect badge{50, 20, 24, 30};
  const std::vector<Move> moves{
      {"the origin it already has: nothing", {{0, 0}}, false, {badge}},
      {"moved by whole points", {{100, 40}}, true, {badge, {150, 60, 24, 30}}},
      {"moved twice before the frame: only the newest place is heard",
       {{200, 40}, {300, 80}},
       true,
       {badge, {150, 60, 24, 30}, {350, 100, 24, 30}}},
      {"moved by 0.25: not heard", {{300.25f, 80}}, false, {badge, {150, 60, 24, 30}, {350, 100, 24, 30}}},
  };
  layouts_heard = {};
  testing::Window w(watching_cards);
  place_cards(w, 10, 20);
  for (const Move& m : moves) {
    SCOPED_TRACE(m.name);
    bool queued = false;
    for (const auto& [x, y] : m.origins) queued = w.rt.services.reads->set_window_origin(w.rt, x, y);
    EXPECT_EQ(queued, m.queued);
    w.frame(0.02);
    EXPECT_EQ(layouts_heard.on_screen, m.on_screen);
    EXPECT_EQ(layouts_heard.in_window, (std::vector<el::Rect>{{10, 20, 40, 30}}));
  }
  // A move of the layout afterwards is heard on the screen from where the window is.
  place_cards(w, 30, 20);
  EXPECT_EQ(layouts_heard.on_screen.back(), (el::Rect{300.25f + 70, 100, 24, 30}));
  EXPECT_EQ(layouts_heard.in_window.back(), (el::Rect{30, 20, 40, 30}));
}

}  // namespace
}  // namespace kelp::runtime::paint
