// A press held still fires its element's held-press handler once, after the
// element's delay on the runtime clock; a release, a move beyond the slop or
// a press elsewhere before then fires nothing.
#include "kelp/pointer/held_press.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "kelp/pointer/pointer.h"
#include "kelp/input/testing/window.h"

namespace kelp::input {
namespace {

using testing::TestWindow;

constexpr commit::Rect kButton{.x0 = 10, .y0 = 10, .x1 = 110, .y1 = 60};
constexpr commit::Rect kOther{.x0 = 10, .y0 = 100, .x1 = 110, .y1 = 150};
constexpr double kDelay = 0.5;

std::string local_line(float x, float y) { return "held " + std::to_string(x) + "," + std::to_string(y); }

el::Handlers holdable(const TestWindow& w) {
  el::Handlers h;
  h.on_held_press = el::HeldPressHandler{
      .delay = kDelay, .fn = el::PointTxHandler([log = w.log](const el::HandlerStates&, el::Point local, el::Tx&) {
        log->push_back(local_line(local.x, local.y));
      })};
  return h;
}

// Runs the frame timers at `t` and delivers what they queued.
void tick(TestWindow& w, double t) {
  w.state().clock = t;
  w.fire_timers();
  w.drain();
}

TEST(HeldPress, FiresOnceAfterTheDelayUnlessThePressEndsOrTravels) {
  constexpr el::Point kPress{50, 30};
  struct Case {
    const char* name;
    std::function<void(TestWindow&)> meanwhile;  // between the press and its due time
    bool fires;
  };
  const std::vector<Case> cases = {
      {"held still", [](TestWindow&) {}, true},
      {"moved within the slop", [](TestWindow& w) { pointer::motion(w.state(), true, 54, 26); }, true},
      {"released", [&](TestWindow& w) { pointer::button_release(w.state(), kPress.x, kPress.y); }, false},
      {"moved beyond the slop", [](TestWindow& w) { pointer::motion(w.state(), true, 55, 30); }, false},
      {"cancelled", [](TestWindow& w) { pointer::release(w.state()); }, false},
  };
  for (const Case& c : cases) {
    TestWindow w;
    w.install({{.key = "b", .parent = std::nullopt, .rect = kButton, .handlers = holdable(w)}});
    w.state().clock = 1.0;
    pointer::motion(w.state(), true, kPress.x, kPress.y);
    pointer::button(w.state(), kPress.x, kPress.y);
    tick(w, 1.2);
    c.meanwhile(w);
    const el::Point at = w.state().input.pointer.pos;
    tick(w, 1.0 + kDelay - 0.01);
    EXPECT_TRUE(w.take_log().empty()) << c.name;  // not yet due
    tick(w, 1.0 + kDelay);
    tick(w, 3.0);  // once only
    std::vector<std::string> want;
    if (c.fires) want.push_back(local_line(at.x - kButton.x0, at.y - kButton.y0));
    EXPECT_EQ(w.take_log(), want) << c.name;
  }
}

TEST(HeldPress, ArmedOnlyForThePressedElementAndWokenOnce) {
  TestWindow w;
  w.install({{.key = "b", .parent = std::nullopt, .rect = kButton, .handlers = holdable(w)},
             {.key = "plain", .parent = std::nullopt, .rect = kOther, .handlers = {}}});
  w.state().clock = 2.0;
  pointer::button(w.state(), 50, 120);  // an element without a held-press handler arms nothing
  EXPECT_FALSE(w.state().held_press);
  pointer::arm_press_timer(w.state(), "b", 0, 250'000'000);  // not the pressed element
  EXPECT_FALSE(w.state().held_press);
  pointer::button_release(w.state(), 50, 120);
  pointer::button(w.state(), 50, 30);
  ASSERT_TRUE(w.state().held_press);
  EXPECT_EQ(w.state().held_press->key, "b");
  EXPECT_EQ(w.state().held_press->due, 2.0 + kDelay);
  pointer::arm_press_timer(w.state(), "b", 0, 500'000'000);  // the same due time again
  EXPECT_EQ(std::count(w.state().wake_deadlines.begin(), w.state().wake_deadlines.end(), 2.0 + kDelay), 1);
}

}  // namespace
}  // namespace kelp::input
