// Pointer moves entering through the deferring entry: handled at once unless a press is
// tracked with move deferral on; then only the latest waits, and the release point (or
// the pointer leaving) supersedes it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "kelp/input/testing/window.h"
#include "kelp/pointer/pointer.h"

namespace kelp::input {
namespace {

using testing::TestWindow;

constexpr commit::Rect kDragged{.x0 = 10, .y0 = 10, .x1 = 110, .y1 = 60};

void install_logging_drag(TestWindow& w) {
  el::Handlers h;
  h.on_drag = decltype(h.on_drag)([log = w.log](const el::HandlerStates&, el::DragRecord& r, el::Tx&) {
    log->push_back("drag " + std::to_string(static_cast<int>(r.phase)));
  });
  w.install({{.key = "handle", .parent = std::nullopt, .rect = kDragged, .handlers = std::move(h)}});
}

TEST(DeferMove, MovesDuringATrackedPressWaitOnlyWhileDeferralIsOn) {
  struct Case {
    const char* name;
    bool deferral;
    std::vector<std::string> heard;      // after the press and the two moves
    std::optional<el::Point> pending;    // the move left waiting
  };
  const std::vector<Case> cases{
      {"deferral off: each move drags at once", false, {"drag 0", "drag 1", "drag 1"}, std::nullopt},
      {"deferral on: only the press is heard, the second move waits", true, {"drag 0"}, el::Point{80, 30}},
  };
  for (const Case& c : cases) {
    TestWindow w;
    install_logging_drag(w);
    window_state::PointerState& ptr = w.state().input.pointer;
    pointer::motion(w.state(), true, 50, 30);
    pointer::button(w.state(), 50, 30);
    ptr.move_deferral = {c.deferral ? std::uint8_t{1} : std::uint8_t{0}, 0};
    pointer::defer_move(w.state(), 70, 30);
    pointer::defer_move(w.state(), 80, 30);
    w.drain();
    EXPECT_EQ(w.take_log(), c.heard) << c.name;
    EXPECT_EQ(ptr.pending_move.has_value(), c.pending.has_value()) << c.name;
    if (c.pending && ptr.pending_move) {
      EXPECT_EQ(ptr.pending_move->x, c.pending->x) << c.name;
      EXPECT_EQ(ptr.pending_move->y, c.pending->y) << c.name;
    }
    EXPECT_EQ(ptr.pos.x, c.deferral ? 50.0f : 80.0f) << c.name;
    // The release point supersedes the waiting move.
    pointer::button_release(w.state(), 90, 30);
    w.drain();
    EXPECT_FALSE(ptr.pending_move.has_value()) << c.name;
    EXPECT_EQ(ptr.pos.x, 90.0f) << c.name;
  }
}

TEST(DeferMove, WithoutATrackedPressAMoveIsHandledAtOnceAndALeaveDropsAWaitingOne) {
  TestWindow w;
  install_logging_drag(w);
  window_state::PointerState& ptr = w.state().input.pointer;
  ptr.move_deferral = {1, 1};
  pointer::defer_move(w.state(), 40, 20);
  EXPECT_EQ(ptr.pos.x, 40.0f) << "no press: moved at once";
  EXPECT_FALSE(ptr.pending_move.has_value());
  pointer::button(w.state(), 40, 20);
  pointer::defer_move(w.state(), 60, 20);
  ASSERT_TRUE(ptr.pending_move.has_value());
  pointer::leave(w.state());
  EXPECT_FALSE(ptr.pending_move.has_value());
}

}  // namespace
}  // namespace kelp::input
