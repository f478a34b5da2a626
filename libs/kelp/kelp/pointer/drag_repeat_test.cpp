#include <gtest/gtest.h>

#include "kelp/pointer/pointer.h"
#include "kelp/input/testing/window.h"

namespace kelp::input {
namespace {

using testing::TestWindow;

constexpr commit::Rect kHandle{.x0 = 10, .y0 = 10, .x1 = 110, .y1 = 60};
constexpr runtime::WakeAfter kEvery{.seconds = 0, .nanos = 100'000'000};

// A handle whose `on_drag` asks to hear the drag again every 0.1 s while it lasts.
void install_repeating_handle(TestWindow& w) {
  el::Handlers h;
  h.on_drag = decltype(h.on_drag)([log = w.log](const el::HandlerStates&, el::DragRecord& r, el::Tx& tx) {
    log->push_back("drag " + std::to_string(static_cast<int>(r.phase)) + (tx.input.drag_replay ? " again" : ""));
    if (r.phase != el::DragPhase::end) tx.input.drag_repeat = kEvery;
  });
  w.install({{.key = "handle", .parent = std::nullopt, .rect = kHandle, .handlers = std::move(h)}});
}

// Moves the clock on and runs the frame's timers, as a frame that wakes then would.
void wait(TestWindow& w, double seconds) {
  w.state().clock += seconds;
  w.fire_timers();
  w.drain();
}

TEST(DragRepeat, ARestingDragIsHeardAgainAtTheAskedIntervalUntilItEnds) {
  struct Case {
    const char* name;
    double first_wait;
    bool release_before;
    std::vector<std::string> want;
  } cases[] = {
      {"not yet due", 0.05, false, {}},
      {"due", 0.1, false, {"drag 1 again"}},
      {"the drag ended first", 0.1, true, {"drag 2"}},
  };
  for (const Case& c : cases) {
    TestWindow w;
    install_repeating_handle(w);
    pointer::motion(w.state(), true, 50, 30);
    pointer::button(w.state(), 50, 30);
    pointer::motion(w.state(), true, 70, 30);
    w.drain();
    EXPECT_EQ(w.take_log(), (std::vector<std::string>{"drag 0", "drag 1"})) << c.name;
    if (c.release_before) {
      pointer::button_release(w.state(), 70, 30);
      w.drain();
    }
    wait(w, c.first_wait);
    EXPECT_EQ(w.take_log(), c.want) << c.name;
  }
}

TEST(DragRepeat, EachRepeatThatAsksAgainKeepsTheDragComingAndGoesBeforeQueuedEvents) {
  TestWindow w;
  install_repeating_handle(w);
  pointer::motion(w.state(), true, 50, 30);
  pointer::button(w.state(), 50, 30);
  pointer::motion(w.state(), true, 70, 30);
  w.drain();
  w.take_log();
  wait(w, 0.1);
  wait(w, 0.1);
  EXPECT_EQ(w.take_log(), (std::vector<std::string>{"drag 1 again", "drag 1 again"}));

  // A move is queued before the repeat comes due; the repeat still goes first.
  pointer::motion(w.state(), true, 80, 30);
  wait(w, 0.1);
  EXPECT_EQ(w.take_log(), (std::vector<std::string>{"drag 1 again", "drag 1"}));

  pointer::button_release(w.state(), 80, 30);
  w.drain();
  wait(w, 0.1);
  EXPECT_EQ(w.take_log(), std::vector<std::string>{"drag 2"});
}

}  // namespace
}  // namespace kelp::input
