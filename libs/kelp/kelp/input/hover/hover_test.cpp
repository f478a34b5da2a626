/*
 * Checks when an element hears that the pointer came or left: with delays, during a press, while
 * content glides under the pointer and after the element is gone. Each test installs elements in a
 * window, moves the pointer and reads what the listeners logged. Time stands still unless a test
 * sets the clock, and timers fire and queued calls run just when the test asks for it, so a delay
 * has run out only after the clock is set and the timers are fired.
 */
#include "kelp/input/hover/hover.h"

#include <gtest/gtest.h>

#include "kelp/commit/flat_node.h"
#include "kelp/pointer/pointer.h"
#include "kelp/input/testing/window.h"
#include "kelp_motion/value.h"

namespace kelp::input {
namespace {

using testing::NodeSpec;
using testing::TestWindow;

el::Handlers listener(const TestWindow& w, std::string name, float enter_delay = 0, float leave_delay = 0) {
  el::Handlers h;
  h.on_hover_change = w.logs_bool(std::move(name));
  // Both delays are in the units of the window's clock; with 0 the change is told without waiting
  // for a timer.
  h.hover_delays = {enter_delay, leave_delay};
  return h;
}

// Moves the pointer at clock time `at`, lets due timers fire, and dispatches.
void move_at(TestWindow& w, double at, float x, float y) {
  // The clock is set first because timers are due by it. They fire before the motion, so a delay
  // that has run out by now is settled for the old position before the pointer takes the new one.
  w.state().clock = at;
  w.fire_timers();
  pointer::motion(w.state(), true, x, y);
  w.drain();
}

// Lets time pass under a resting pointer: no motion is sent, so whatever is heard comes from a
// timer or an earlier event.
void tick(TestWindow& w, double at) {
  w.state().clock = at;
  w.fire_timers();
  w.drain();
}

TEST(Hover, DelaysTellOnlyChangesThatLasted) {
  struct Step {
    double at;
    float x;  // the pointer stays at y 20; x < 100 is over the element
  };
  struct Case {
    const char* name;
    float enter, leave;
    // With a leave delay of 0.3, leaving at 1.0 would be told at about 1.3; coming back at 1.2
    // calls it off, and the listener hears neither "off" nor a second "on". An enter delay of 0.5
    // has run out at 0.5 but not at 0.49.
    std::vector<Step> steps;
    double settle;  // a last frame without movement
    std::vector<std::string> want;
  } cases[] = {
      {"no delay", 0, 0, {{0.0, 50}, {0.1, 150}}, 1.0, {"el on", "el off"}},
      {"crossed quicker than the enter delay", 0.5f, 0, {{0.0, 50}, {0.2, 150}}, 2.0, {}},
      {"stayed for the enter delay", 0.5f, 0, {{0.0, 50}}, 0.5, {"el on"}},
      {"not yet at the enter delay", 0.5f, 0, {{0.0, 50}}, 0.49, {}},
      {"left and came back within the leave delay", 0, 0.3f, {{0.0, 50}, {1.0, 150}, {1.2, 50}}, 3.0, {"el on"}},
      {"left for the leave delay", 0, 0.3f, {{0.0, 50}, {1.0, 150}}, 1.3, {"el on", "el off"}},
  };
  for (const Case& c : cases) {
    TestWindow w;
    w.install({{.key = "el", .parent = std::nullopt, .rect = {0, 0, 100, 40}, .handlers = listener(w, "el", c.enter, c.leave)}});
    for (const Step& s : c.steps) move_at(w, s.at, s.x, 20);
    tick(w, c.settle);
    EXPECT_EQ(w.take_log(), c.want) << c.name;
  }
}

TEST(Hover, DelayedEnterWaitsForMovementAfterAPress) {
  TestWindow w;
  el::Handlers h = listener(w, "el", 0.2f, 0);
  h.on_press = w.logs("press");
  w.install({{.key = "el", .parent = std::nullopt, .rect = {0, 0, 100, 40}, .handlers = std::move(h)}});
  // The enter would be due at 0.2. The press at 0.1 calls it off, and the tick at 1.0 shows that
  // the release does not start it again.
  move_at(w, 0.0, 50, 20);  // its enter is pending when the press comes
  w.state().clock = 0.1;
  pointer::button(w.state(), 50, 20);
  pointer::button_release(w.state(), 50, 20);
  tick(w, 1.0);
  EXPECT_EQ(w.take_log(), std::vector<std::string>{"press"}) << "no enter starts while the press rests";
  // Moving by a single point starts a fresh delay, counted from 1.0 and so due at 1.2.
  move_at(w, 1.0, 51, 20);
  tick(w, 1.2);
  EXPECT_EQ(w.take_log(), std::vector<std::string>{"el on"});
}

TEST(Hover, OverlappingListenersAndPressHold) {
  TestWindow w;
  el::Handlers button = listener(w, "button");
  button.on_press = w.logs("press");
  // The button lies inside the card, so one motion enters both. The ancestor hears first, on the
  // way in and on the way out.
  w.install({{.key = "card", .parent = std::nullopt, .rect = {0, 0, 200, 100}, .handlers = listener(w, "card")},
             {.key = "card/button", .parent = 0, .rect = {10, 10, 60, 40}, .handlers = std::move(button)}});
  move_at(w, 0.0, 20, 20);
  EXPECT_EQ(w.take_log(), (std::vector<std::string>{"card on", "button on"}));
  pointer::button(w.state(), 20, 20);
  move_at(w, 0.1, 300, 200);
  EXPECT_EQ(w.take_log(), std::vector<std::string>{}) << "a press holds its element and its ancestors hovered";
  // The release ends the hold, and hover is worked out again without a further motion: at {300,
  // 200} the pointer is over neither element.
  pointer::button_release(w.state(), 300, 200);
  w.drain();
  EXPECT_EQ(w.take_log(), (std::vector<std::string>{"card off", "button off"}));
}

TEST(Hover, LeaveDuringPressWaitsForTheRelease) {
  TestWindow w;
  el::Handlers button = listener(w, "button");
  button.on_press = w.logs("press");
  w.install({{.key = "button", .parent = std::nullopt, .rect = {10, 10, 60, 40}, .handlers = std::move(button)}});
  move_at(w, 0.0, 20, 20);
  pointer::button(w.state(), 20, 20);
  pointer::leave(w.state());
  w.drain();
  EXPECT_EQ(w.take_log(), std::vector<std::string>{"button on"});
  // The leave that was put off is told now. The release brings a position, but it does not put the
  // pointer back inside the window.
  pointer::button_release(w.state(), 500, 20);
  w.drain();
  EXPECT_EQ(w.take_log(), std::vector<std::string>{"button off"});
  EXPECT_FALSE(w.state().input.pointer.inside);
}

TEST(Hover, HeldWhileContentMovesUnderAStillPointer) {
  struct Case {
    const char* name;
    bool pointer_moves;  // the user moves while the content glides
    std::vector<std::string> want;
  } cases[] = {
      {"still pointer keeps hover", false, {}},
      {"moving pointer follows", true, {"a off", "b on"}},
  };
  for (const Case& c : cases) {
    TestWindow w;
    w.install({{.key = "list", .parent = std::nullopt, .rect = {0, 0, 200, 200}, .handlers = {}, .region = false},
               {.key = "list/a", .parent = 0, .rect = {0, 0, 200, 40}, .handlers = listener(w, "a")},
               {.key = "list/b", .parent = 0, .rect = {0, 40, 200, 80}, .handlers = listener(w, "b")}});
    move_at(w, 0.0, 100, 20);
    EXPECT_EQ(w.take_log(), std::vector<std::string>{"a on"}) << c.name;
    // The list slides up by 30 points with a running frame motion.
    kelp_motion::Store& store = w.state().motion->store;
    const float from[4] = {0, 0, 200, 200};
    // The track belongs to the list's node id and starts from its present edges, in the same order
    // as a rect.
    const std::uint32_t track =
        store.track(w.state().nodes[0].id, kelp_motion::prop::Frame, kelp_motion::ValueKind::Point, from, 4);
    // Moving up by 30 takes row a from 0..40 to -30..10 and row b from 40..80 to 10..50, so the
    // pointer at y 20 is now over b without having moved.
    const float to[4] = {0, -30, 200, 170};
    kelp_motion::Transition slide = kelp_motion::Transition::of(kelp_motion::MotionSpec::spring(0.5f, 0.0f));
    store.animate(track, to, slide);
    // The hold depends on a running motion; without one the still case would prove nothing.
    ASSERT_TRUE(motion::any_active(w.state())) << c.name;
    w.install({{.key = "list", .parent = std::nullopt, .rect = {0, -30, 200, 170}, .handlers = {}, .region = false},
               {.key = "list/a", .parent = 0, .rect = {0, -30, 200, 10}, .handlers = listener(w, "a")},
               {.key = "list/b", .parent = 0, .rect = {0, 10, 200, 50}, .handlers = listener(w, "b")}});
    if (c.pointer_moves) {
      move_at(w, 0.1, 100, 21);
    } else {
      // A paint with the pointer where it was must not pass hover on to b while the list glides.
      hover::after_paint(w.state(), {100, 20});
      w.drain();
    }
    EXPECT_EQ(w.take_log(), c.want) << c.name;
  }
}

TEST(Hover, UnmountedElementHearsItsLeaveThroughItsRetainedHandler) {
  TestWindow w;
  w.install({{.key = "el", .parent = std::nullopt, .rect = {0, 0, 100, 40}, .handlers = listener(w, "el")}});
  move_at(w, 0.0, 50, 20);
  EXPECT_EQ(w.take_log(), std::vector<std::string>{"el on"});
  // This is a copy, since the next install replaces the nodes and forget_key still needs the old
  // one.
  const commit::FlatNode gone = w.state().nodes[0];
  w.install({});
  hover::forget_key(w.state(), gone);
  w.drain();
  EXPECT_EQ(w.take_log(), std::vector<std::string>{"el off"});
  // The stored handler is let go once the leave has been told.
  EXPECT_TRUE(w.state().input.hover.retained.empty());
}

// From x 50 to 100 the regions overlap, and b wins there because it is installed later. The moves
// to 61 and 99.99 stay on b and log nothing more, as on_hover is told on entering and not on each
// motion.
TEST(Hover, TargetIsWhatAPressWouldReach) {
  TestWindow w;
  el::Handlers a, b;
  a.on_hover = w.logs("hover a");
  b.on_hover = w.logs("hover b");
  w.install({{.key = "a", .parent = std::nullopt, .rect = {0, 0, 100, 100}, .handlers = std::move(a)},
             {.key = "b", .parent = std::nullopt, .rect = {50, 0, 150, 100}, .handlers = std::move(b)}});
  move_at(w, 0.0, 20, 20);
  move_at(w, 0.1, 60, 20);
  move_at(w, 0.2, 61, 20);
  move_at(w, 0.3, 99.99f, 20);
  EXPECT_EQ(w.take_log(), (std::vector<std::string>{"hover a", "hover b"})) << "the later region lies on top";
}

}  // namespace
}  // namespace kelp::input
