// Queued wheel events reaching `on_wheel` handlers: the latch of a session,
// the chain innermost first, and native scrolling when nobody takes it.
#include "kelp/el/visual.h"
#include "kelp/keys/wheel_delivery.h"

#include <gtest/gtest.h>

#include <map>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/scroll_requests.h"
#include "kelp/dispatch/dispatch.h"
#include "kelp/input/testing/window.h"
#include "kelp/keys/gesture_entry.h"

namespace kelp::gesture {
namespace {

using input::testing::NodeSpec;
using input::testing::TestWindow;

using Answers = std::shared_ptr<std::map<std::string, bool>>;

// list (scroll container, 0..200) > row (10..100) > cell (20..60); the row and
// the cell answer `on_wheel` as `answers` says and log the local point.
struct DeliveryWindow {
  TestWindow w;
  // Shared with the handlers, which hold their own copy of the pointer, so a test can change an
  // answer after the nodes are installed.
  Answers answers = std::make_shared<std::map<std::string, bool>>();
  std::shared_ptr<commit::scroll_requests::ContainerScroll> state =
      std::make_shared<commit::scroll_requests::ContainerScroll>();

  DeliveryWindow() {
    install(true);
    // Starts at 100 in a 300-point range, so a 40-point event can move the offset without reaching
    // either end.
    state->y = {.offset = 100, .max = 300, .velocity = std::nullopt, .target = std::nullopt};
    // Every node id gets the same scroll state, which is enough because the list is the only
    // scroll container here.
    w.state().key_state.scroll_state = [s = state](commit::NodeId) { return s.get(); };
  }

  el::Handlers answering(const std::string& name) const {
    el::Handlers h;
    h.gestures.get_or_create().on_wheel = el::SharedFn<bool(el::HS, const el::WheelEvent&, el::Tx&)>(
        [log = w.log, answers = answers, name](const el::HandlerStates&, const el::WheelEvent& e, el::Tx&) {
          // The logged point is local to the element: (25, 25) in the window is 15,15 in the row,
          // whose corner is at (10, 10), and 5,10 in the cell at (20, 15).
          log->push_back(name + " " + std::to_string(static_cast<int>(e.x)) + "," + std::to_string(static_cast<int>(e.y)));
          // A name with no answer yet is inserted as false, so an element declines until a test
          // says otherwise.
          return (*answers)[name];
        });
    return h;
  }

  void install(bool with_cell) {
    std::vector<NodeSpec> specs;
    specs.push_back({.key = "list", .parent = std::nullopt, .rect = {0, 0, 200, 200}, .handlers = {}, .region = false});
    specs.push_back({.key = "list/row", .parent = 0, .rect = {10, 10, 100, 50}, .handlers = answering("row")});
    if (with_cell) {
      specs.push_back({.key = "list/row/cell", .parent = 1, .rect = {20, 15, 60, 45}, .handlers = answering("cell")});
    }
    w.install(std::move(specs));
    el::visual_mut(w.state().nodes[0].visual).scroll_kind = el::ScrollKind::Plain;
  }

  // One notch at (25, 25) of the current session, dispatched at once; true when an element took it.
  std::vector<bool> wheel(float dy, Phase phase = Phase::changed) {
    queue_wheel(w.state(), {.dx = 0, .dy = dy, .x = 25, .y = 25, .phase = phase, .modifiers = {}, .precise = false});
    std::vector<bool> taken;
    // The result has one entry per event that came out of the queue, so comparing it with a
    // one-element vector also checks that exactly one event was queued.
    for (runtime::QueuedEvent& q : w.state().events.take()) taken.push_back(dispatch::dispatch(w.state(), q.event, w.pending));
    return taken;
  }
};

// With no taker, two events of 40 bring the offset from 100 to 20. With a taker it stays at 100,
// even after that element starts to decline.
TEST(WheelDelivery, TheFirstElementToTakeASessionHoldsItAndNobodyTakingScrolls) {
  struct Case {
    const char* name;
    bool cell, row;  // first answers
    std::vector<std::string> first_log;
    std::vector<std::string> second_log;  // after both answers turned to "declined"
    double offset;                        // after both events
  } cases[] = {
      {"the inner element takes", true, true, {"cell 5,10"}, {"cell 5,10"}, 100},
      {"inner declines, outer takes", false, true, {"cell 5,10", "row 15,15"}, {"row 15,15"}, 100},
      {"nobody takes: native scrolling, then no handler is asked", false, false, {"cell 5,10", "row 15,15"}, {}, 20},
  };
  for (const Case& c : cases) {
    DeliveryWindow s;
    (*s.answers)["cell"] = c.cell;
    (*s.answers)["row"] = c.row;
    s.wheel(40);
    EXPECT_EQ(s.w.take_log(), c.first_log) << c.name;
    (*s.answers)["cell"] = false;
    (*s.answers)["row"] = false;
    s.wheel(40);
    EXPECT_EQ(s.w.take_log(), c.second_log) << c.name << ": a declined event of a held session does not scroll";
    EXPECT_EQ(s.state->y.offset, c.offset) << c.name;
  }
}

TEST(WheelDelivery, ALatchedElementThatLeftHandsTheSessionToNativeScrolling) {
  DeliveryWindow s;
  (*s.answers)["cell"] = true;
  EXPECT_EQ(s.wheel(40), std::vector<bool>{true});
  EXPECT_EQ(s.w.take_log(), std::vector<std::string>{"cell 5,10"});

  // The cell is gone but the session goes on. The row would now accept, yet it is not asked, and
  // the offset falls from 100 to 60 and then to 20.
  s.install(false);
  (*s.answers)["row"] = true;
  EXPECT_EQ(s.wheel(40), std::vector<bool>{false});
  EXPECT_EQ(s.state->y.offset, 60);
  s.wheel(40);
  EXPECT_EQ(s.state->y.offset, 20);
  EXPECT_TRUE(s.w.take_log().empty()) << "the rest of the session never asks the row";
}

TEST(WheelDelivery, AnEventWithoutDeltasThatNobodyTakesChangesNothing) {
  DeliveryWindow s;
  // No answers are set, so both handlers decline, and with both deltas zero there is nothing to
  // scroll by and no direction to settle the axis.
  EXPECT_EQ(s.wheel(0, Phase::began), std::vector<bool>{false});
  EXPECT_EQ(s.state->y.offset, 100);
  EXPECT_FALSE(s.w.state().wheel.target.axis) << "the axis stays undecided";
}

}  // namespace
}  // namespace kelp::gesture
