// An element that was told it is hovered hears its leave when it vanishes from the
// view, also when its leave waits for a delay that outlasts the element itself, and
// once only when a press held it until a later commit let its leaving copy go and
// the apply told hover that it is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/pointer/pointer.h"
#include "kelp/runtime/paint/testing/window.h"
#include "kelp/runtime/runtime.h"

namespace kelp::runtime::paint {
namespace {

bool card_shown = true;
float card_leave_delay = 0;
std::vector<std::string> card_told;

// app > card (100 x 40, hover listener with a leave delay), while shown.
el::El vanishing_card(el::StateRef) {
  el::El app = el::El::column().key("app").size(320, 200);
  if (!card_shown) return app;
  el::El card = el::El().key("card").size(100, 40).on_hover_change(
      [](testing::NoState&, bool on, el::Tx&) { card_told.emplace_back(on ? "on" : "off"); });
  card.handlers_mut().hover_delays = {0.0f, card_leave_delay};
  return std::move(app).child(std::move(card));
}

TEST(VanishedHover, AHoveredElementThatVanishesHearsItsLeaveOnce) {
  for (const float delay : {0.0f, 0.5f, 2.0f}) {
    SCOPED_TRACE(delay);
    card_shown = true;
    card_leave_delay = delay;
    card_told.clear();
    testing::Window w(vanishing_card);
    w.frame(0.25);
    pointer::motion(w.rt, true, 50, 20);
    for (int i = 0; i < 5; ++i) w.frame(1.0 / 60);
    ASSERT_EQ(card_told, std::vector<std::string>{"on"});

    card_shown = false;
    w.commit_next_frame();
    for (int i = 0; i < 200; ++i) w.frame(1.0 / 60);  // past the exit and the delay
    EXPECT_EQ(card_told, (std::vector<std::string>{"on", "off"}));
  }
}

bool pressed_card_shown = true;
int pressed_card_serial = 0;  // a change elsewhere in the view, for a later commit
std::vector<std::string> pressed_card_told;

// app > card (100 x 40, pressable, hover listener), while shown; a counter beside it.
el::El pressed_card_view(el::StateRef) {
  el::El app = el::El::column().key("app").size(320, 200);
  app = std::move(app).child(el::El::text(std::to_string(pressed_card_serial)).key("serial"));
  if (!pressed_card_shown) return app;
  return std::move(app).child(
      el::El()
          .key("card")
          .size(100, 40)
          .on_press([](testing::NoState&, el::Tx&) {})
          .on_hover_change(
              [](testing::NoState&, bool on, el::Tx&) { pressed_card_told.emplace_back(on ? "on" : "off"); }));
}

TEST(VanishedHover, APressedElementThatVanishesHearsItsLeaveOnceItsCopyIsGone) {
  pressed_card_shown = true;
  pressed_card_serial = 0;
  pressed_card_told.clear();
  testing::Window w(pressed_card_view);
  w.frame(0.25);
  const float y = w.node("card").rect.y0 + 20;
  pointer::motion(w.rt, true, 50, y);
  for (int i = 0; i < 5; ++i) w.frame(1.0 / 60);
  pointer::button(w.rt, 50, y);
  w.frame(1.0 / 60);
  ASSERT_EQ(pressed_card_told, std::vector<std::string>{"on"});

  // The card goes while the press holds it; its leaving copy plays out.
  pressed_card_shown = false;
  w.commit_next_frame();
  for (int i = 0; i < 120; ++i) w.frame(1.0 / 60);
  // A later commit lets the copy go: the card is gone from the tree and the scene.
  ++pressed_card_serial;
  w.commit_next_frame();
  for (int i = 0; i < 5; ++i) w.frame(1.0 / 60);
  EXPECT_FALSE(std::ranges::any_of(w.rt.nodes, [](const commit::FlatNode& n) { return n.key == "card"; }));
  pointer::button_release(w.rt, 50, y);
  for (int i = 0; i < 5; ++i) w.frame(1.0 / 60);
  EXPECT_EQ(pressed_card_told, (std::vector<std::string>{"on", "off"}));
  EXPECT_TRUE(w.rt.input.hover.hovered.empty());
  EXPECT_TRUE(w.rt.input.hover.notified.empty());
}

}  // namespace
}  // namespace kelp::runtime::paint
