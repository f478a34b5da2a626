// A move held back during a press with move deferral on waits for the next runtime
// frame, which handles only the latest one before routing its events; a release or
// the pointer leaving first drops it, so the frame handles nothing stale.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kelp/input/testing/window.h"
#include "kelp/pointer/pointer.h"

namespace kelp::input {
namespace {

using testing::TestWindow;

constexpr commit::Rect kDragged{.x0 = 10, .y0 = 10, .x1 = 110, .y1 = 60};

// "drag <phase> <dx>": the phase and the displacement from the press tell which point
// a drag call was made at.
void install_logging_drag(TestWindow& w) {
  el::Handlers h;
  h.on_drag = decltype(h.on_drag)([log = w.log](const el::HandlerStates&, el::DragRecord& r, el::Tx&) {
    log->push_back("drag " + std::to_string(static_cast<int>(r.phase)) + " " +
                   std::to_string(static_cast<int>(r.dx)));
  });
  w.install({{.key = "handle", .parent = std::nullopt, .rect = kDragged, .handlers = std::move(h)}});
}

TEST(PendingMoveFrame, TheNextFrameHandlesTheLatestHeldMoveUnlessAReleaseOrLeaveDroppedIt) {
  struct Case {
    const char* name;
    std::function<void(TestWindow&)> before_frame;
    std::vector<std::string> heard;  // in the frame
    float x_after;                   // the pointer position the runtime holds after it
  };
  const std::vector<Case> cases{
      {"the frame takes the second move", [](TestWindow&) {}, {"drag 1 30"}, 80.0f},
      {"a release point supersedes it",
       [](TestWindow& w) { pointer::button_release(w.state(), 90, 30); },
       {"drag 1 40", "drag 2 40"},
       90.0f},
      {"a leave drops it", [](TestWindow& w) { pointer::leave(w.state()); }, {}, 50.0f},
  };
  for (const Case& c : cases) {
    TestWindow w;
    install_logging_drag(w);
    window_state::PointerState& ptr = w.state().input.pointer;
    pointer::defer_move(w.state(), 50, 30);
    pointer::button(w.state(), 50, 30);
    w.frame(0, 0);
    EXPECT_EQ(w.take_log(), std::vector<std::string>{"drag 0 0"}) << c.name;
    ptr.move_deferral = {0, 1};
    pointer::defer_move(w.state(), 70, 30);
    pointer::defer_move(w.state(), 80, 30);
    EXPECT_EQ(ptr.pos.x, 50.0f) << c.name << ": held, not handled";
    c.before_frame(w);
    w.frame(0, 0);
    EXPECT_EQ(w.take_log(), c.heard) << c.name;
    EXPECT_EQ(ptr.pos.x, c.x_after) << c.name;
    EXPECT_FALSE(ptr.pending_move.has_value()) << c.name;
    // Nothing is left for a later frame to handle.
    w.frame(0, 0);
    EXPECT_EQ(w.take_log(), std::vector<std::string>{}) << c.name;
  }
}

// The overlay enters its moves the same way and asks for the frame a held move waits for.
TEST(PendingMoveFrame, AnOverlayMoveHeldBackAsksForAFrame) {
  TestWindow w;
  install_logging_drag(w);
  window_state::PointerState& ptr = w.state().input.pointer;
  pointer::defer_move(w.state(), 50, 30);
  pointer::button(w.state(), 50, 30);
  w.frame(0, 0);
  w.take_log();
  ptr.move_deferral = {1, 0};
  EXPECT_TRUE(pointer::moved_needs_frame(w.state(), 70, 30));
  // Back at the handled point: the held move is replaced, not kept at 70.
  EXPECT_TRUE(pointer::moved_needs_frame(w.state(), 50, 30));
  w.frame(0, 0);
  EXPECT_EQ(w.take_log(), std::vector<std::string>{"drag 1 0"});
  EXPECT_EQ(ptr.pos.x, 50.0f);
  EXPECT_FALSE(pointer::moved_needs_frame(w.state(), 50, 30)) << "nothing waits, nothing changed";
}

}  // namespace
}  // namespace kelp::input
