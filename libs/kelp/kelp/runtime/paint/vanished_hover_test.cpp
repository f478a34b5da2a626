// An element that was told it is hovered hears its leave when it vanishes from the
// view, also when its leave waits for a delay that outlasts the element itself.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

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

}  // namespace
}  // namespace kelp::runtime::paint
