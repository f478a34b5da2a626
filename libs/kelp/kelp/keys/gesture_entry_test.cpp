// Extra buttons, wheel sessions and chains, and gestures entering a window.
#include "kelp/el/visual.h"
#include "kelp/keys/gesture_entry.h"

#include <gtest/gtest.h>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/scroll_requests.h"
#include "kelp/input/testing/window.h"

namespace kelp::gesture {
namespace {

using input::testing::NodeSpec;
using input::testing::TestWindow;

// Goes through get_or_create, so the gesture block comes into being with the first handler set and
// later calls on the same handlers add to it.
el::GestureHandlers& gestures(el::Handlers& h) { return h.gestures.get_or_create(); }

// list (scroll container, 0..200) > row (10..100) with an optional `on_wheel`
// on the row and on an outer frame around the list.
struct WheelWindow {
  TestWindow w;
  // Shared with the lookup installed in the constructor, so a test can read the offset here after
  // the window has scrolled the list.
  std::shared_ptr<commit::scroll_requests::ContainerScroll> state =
      std::make_shared<commit::scroll_requests::ContainerScroll>();

  // Builds the three nested nodes. The default point 20,20 lies inside all of them, so the flags
  // alone decide which handlers a wheel can find there.
  explicit WheelWindow(bool row_wheel = false, bool frame_wheel = false) {
    el::Handlers frame, row;
    const auto wheel = [](std::string) {
      return el::SharedFn<bool(el::HS, const el::WheelEvent&, el::Tx&)>(
          [](const el::HandlerStates&, const el::WheelEvent&, el::Tx&) { return true; });
    };
    if (frame_wheel) gestures(frame).on_wheel = wheel("frame");
    if (row_wheel) gestures(row).on_wheel = wheel("row");
    // Parents are given by position in this list, so the order matters: 0 is the frame, 1 the
    // list, 2 the row. The scroll kind below is also set through index 1. The handlers are moved
    // in and must be filled before this call.
    w.install({{.key = "frame", .parent = std::nullopt, .rect = {0, 0, 300, 300}, .handlers = std::move(frame)},
               {.key = "frame/list", .parent = 0, .rect = {0, 0, 200, 200}, .handlers = {}, .region = false},
               {.key = "frame/list/row", .parent = 1, .rect = {10, 10, 100, 50}, .handlers = std::move(row)}});
    el::visual_mut(w.state().nodes[1].visual).scroll_kind = el::ScrollKind::Plain;
    // Starting at 100 of 300 leaves room both ways, so a delta of 40 shows in full and is not
    // clamped at an end.
    state->y = {.offset = 100, .max = 300, .velocity = std::nullopt, .target = std::nullopt};
    // Answers with the same state for whichever node is asked about. The captured copy of the
    // shared pointer keeps the state alive behind the raw pointer it returns.
    w.state().key_state.scroll_state = [s = state](commit::NodeId) { return s.get(); };
  }

  void wheel(float dy, Phase phase = Phase::changed, float dx = 0, float at = 20) {
    queue_wheel(w.state(), {.dx = dx, .dy = dy, .x = at, .y = at, .phase = phase, .modifiers = {}, .precise = false});
  }
  // Collects the wheel payloads still waiting, in queue order. The pointers lead into the queue's
  // own records, so they are good only until those events are drained or dropped.
  std::vector<const WheelPayload*> queued() {
    std::vector<const WheelPayload*> out;
    for (const runtime::QueuedEvent& q : w.state().events.records())
      if (q.event.kind == runtime::EventKind::wheel) out.push_back(dynamic_cast<const WheelPayload*>(q.event.payload.get()));
    return out;
  }
};

// Each case plays its steps on a fresh window and counts how often the session id moves on. In
// doubles 0.6 - 0.5 comes out just under 0.1 and stays in the session, while 0.6000001 - 0.5 is
// just over and opens another. A phased session still holds after a pause of 0.9 s.
TEST(WheelEntry, SessionsFollowTheGapAndTheAxis) {
  struct Step {
    double at;  // runtime clock
    float dy, dx;
    Phase phase;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::uint64_t sessions_opened;  // after the first step
  } cases[] = {
      {"unphased deltas 0.1 s apart stay in one session", {{0.5, -40, 0, Phase::changed}, {0.6, -40, 0, Phase::changed}}, 0},
      {"a little later opens another",
       {{0.5, -40, 0, Phase::changed}, {0.6000001, -40, 0, Phase::changed}}, 1},
      {"a phased session may pause for a second",
       {{1.0, 0, 0, Phase::began}, {1.0, -4, 0, Phase::changed}, {1.9, -4, 0, Phase::changed}}, 0},
      {"an unphased vertical session ends at a horizontal delta",
       {{1.0, -40, 0, Phase::changed}, {1.05, 0, -40, Phase::changed}}, 1},
      {"a phased one does not",
       {{1.0, 0, 0, Phase::began}, {1.0, -4, 0, Phase::changed}, {1.05, 0, -4, Phase::changed}}, 0},
      {"a delta after the session ended opens another",
       {{1.0, -4, 0, Phase::changed}, {1.01, 0, 0, Phase::ended}, {1.02, -4, 0, Phase::changed}}, 1},
  };
  for (const Case& c : cases) {
    WheelWindow s;
    s.w.state().wheel.target.axis = runtime::WheelAxis::vertical;  // the direct scroll chose the vertical axis
    // The baseline is read after the first step, so the session that step opens is not counted.
    // `began` takes the baseline again; in these cases it is only ever the first step, so both
    // lines give the same id.
    std::optional<std::uint64_t> first;
    for (const Step& step : c.steps) {
      s.w.state().clock = step.at;
      s.wheel(step.dy, step.phase, step.dx);
      if (!first) first = s.w.state().wheel.id;
      if (step.phase == Phase::began) first = s.w.state().wheel.id;
      // Puts the vertical axis back and marks the session as tracked after every step, so the next
      // delta is judged against a vertical session whatever the last step left there.
      s.w.state().wheel.target.axis = runtime::WheelAxis::vertical;
      s.w.state().wheel.tracked_id = s.w.state().wheel.id;
    }
    EXPECT_EQ(s.w.state().wheel.id - *first, c.sessions_opened) << c.name;
  }
}

// The row needs its handler here, because without one there would be no chain to queue the two
// bounds for. A `changed` with no movement neither queues an event nor opens a session, so the id
// is still 0 afterwards.
TEST(WheelEntry, ZeroDeltasOnlyMarkTheSessionBounds) {
  WheelWindow s(true);
  s.w.state().clock = 2.0;
  s.wheel(0, Phase::changed);
  EXPECT_TRUE(s.queued().empty());
  EXPECT_EQ(s.w.state().wheel.id, 0u);
  s.wheel(0, Phase::began);
  s.wheel(0, Phase::ended);
  ASSERT_EQ(s.queued().size(), 2u);  // both reach the row's `on_wheel`
  EXPECT_EQ(s.queued()[0]->phase, Phase::began);
  EXPECT_EQ(s.queued()[1]->phase, Phase::ended);
  EXPECT_TRUE(s.w.state().wheel.ended);
}

// The chain is looked up from the innermost node and goes no further out than the list, so the
// frame's handler is left out even when the row has none. With a chain the delta is queued and the
// offset stays at 100; with no chain the list scrolls at once, from 100 to 100 - 40 = 60.
TEST(WheelEntry, ChainsStopAtTheScrollContainerAndFallBackToScrolling) {
  struct Case {
    const char* name;
    bool row_wheel, frame_wheel;
    std::vector<std::string> chain;  // none queued when empty
    double offset;
  } cases[] = {
      {"the row's handler hears the wheel", true, false, {"frame/list/row"}, 100},
      {"a handler around the container never does", false, true, {}, 60},
      {"both: only the row", true, true, {"frame/list/row"}, 100},
  };
  for (const Case& c : cases) {
    WheelWindow s(c.row_wheel, c.frame_wheel);
    EXPECT_EQ(wheel_targets(s.w.state(), 20, 20), c.chain) << c.name;
    s.wheel(40);
    const std::vector<const WheelPayload*> queued = s.queued();
    EXPECT_EQ(queued.size(), c.chain.empty() ? 0u : 1u) << c.name;
    if (!queued.empty()) {
      EXPECT_EQ(queued[0]->chain, c.chain) << c.name;
      // The event carries the id of the session it was queued in, which must be the one the window
      // holds now.
      EXPECT_EQ(queued[0]->session, s.w.state().wheel.id) << c.name;
    }
    EXPECT_EQ(s.state->y.offset, c.offset) << c.name;
  }
}

// app > button, which takes the middle button (and `on_drag` when asked).
struct ButtonWindow {
  TestWindow w;
  // `accepted` is a bit mask. In these tests 1 lets the middle button in, 8 the button with code
  // 9, and 2 turns the middle button away.
  explicit ButtonWindow(bool drags, std::uint8_t accepted = 1) {
    el::Handlers b;
    b.on_press = w.logs("press");
    if (drags) {
      b.on_drag = decltype(b.on_drag)([log = w.log](const el::HandlerStates&, el::DragRecord& r, el::Tx&) {
        // Any phase other than start is logged as "drag up", so a drag that also reported a move
        // would show up as an extra line.
        log->push_back(r.phase == el::DragPhase::start ? "drag down" : "drag up");
      });
    }
    gestures(b).extra_buttons = accepted;
    w.install({{.key = "app", .parent = std::nullopt, .rect = {0, 0, 300, 300}, .handlers = {}, .region = false},
               {.key = "app/button", .parent = 0, .rect = {10, 10, 100, 50}, .handlers = std::move(b)}});
  }
};

constexpr runtime::PressButton kMiddle{.kind = runtime::ButtonKind::middle, .code = 0};
constexpr runtime::PressButton kPrimary{.kind = runtime::ButtonKind::primary, .code = 0};

// Press and release fall on the same point and run only at the drain, so the log shows the order
// in which the handlers were called. With a mask of 2 even the drag handler stays silent.
TEST(ExtraButtons, PressesTheElementThatAcceptsThem) {
  struct Case {
    const char* name;
    bool drags;
    std::uint8_t accepted;
    std::vector<std::string> log;
  } cases[] = {
      {"without on_drag nothing is queued at the press; the release presses", false, 1, {"press"}},
      {"with on_drag the press is a drag", true, 1, {"drag down", "drag up", "press"}},
      {"an element that takes other buttons only", true, 2, {}},
  };
  for (const Case& c : cases) {
    ButtonWindow b(c.drags, c.accepted);
    pointer_pressed(b.w.state(), kMiddle, 20, 20);
    pointer_released(b.w.state(), kMiddle, 20, 20);
    b.w.drain();
    EXPECT_EQ(b.w.take_log(), c.log) << c.name;
  }
}

TEST(ExtraButtons, OnlyTheHeldButtonEndsThePress) {
  // The mask 1 | 8 accepts both buttons, so the second press is ignored because one is already
  // held and not because the element refuses it.
  ButtonWindow b(false, 1 | 8);
  pointer_pressed(b.w.state(), kMiddle, 20, 20);
  pointer_pressed(b.w.state(), {.kind = ButtonKind::other, .code = 9}, 20, 20);  // a second press while one is held
  ASSERT_TRUE(b.w.state().input.pointer.press.has_value());
  EXPECT_EQ(b.w.state().input.pointer.press->button, kMiddle);
  pointer_released(b.w.state(), kPrimary, 30, 30);  // records the point only
  pointer_released(b.w.state(), {.kind = ButtonKind::other, .code = 9}, 20, 20);
  EXPECT_TRUE(b.w.state().input.pointer.press.has_value());
  // The release of button 9 came later, at 20,20, yet the point is still 30,30: an extra button
  // that is not the held one does not even record its position.
  EXPECT_EQ(b.w.state().input.pointer.pos, (el::Point{30, 30}));  // the primary release moved it

  // Both buttons are of kind `other`, so only the code can tell the release of 8 from that of 9.
  ButtonWindow other(false, 8);
  pointer_pressed(other.w.state(), {.kind = ButtonKind::other, .code = 9}, 20, 20);
  pointer_released(other.w.state(), {.kind = ButtonKind::other, .code = 8}, 20, 20);  // another numbered button
  EXPECT_TRUE(other.w.state().input.pointer.press.has_value());
  pointer_released(other.w.state(), {.kind = ButtonKind::other, .code = 9}, 20, 20);
  other.w.drain();
  EXPECT_EQ(other.w.take_log(), std::vector<std::string>{"press"});
}

// app (on_rotate) > pad (on_magnify when asked).
struct GestureWindow {
  TestWindow w;
  // The pad always has a press handler, so it is a node with handlers in both variants and only
  // `on_magnify` differs.
  explicit GestureWindow(bool pad_magnifies) {
    el::Handlers app, pad;
    gestures(app).on_rotate = el::SharedFn<void(el::HS, float, el::Tx&)>(
        [log = w.log](const el::HandlerStates&, float v, el::Tx&) { log->push_back("rotate " + std::to_string(v)); });
    if (pad_magnifies) {
      gestures(pad).on_magnify = el::SharedFn<void(el::HS, float, el::Tx&)>(
          [log = w.log](const el::HandlerStates&, float v, el::Tx&) { log->push_back("magnify " + std::to_string(v)); });
    }
    pad.on_press = w.logs("press");
    w.install({{.key = "app", .parent = std::nullopt, .rect = {0, 0, 300, 300}, .handlers = std::move(app)},
               {.key = "app/pad", .parent = 0, .rect = {10, 10, 100, 50}, .handlers = std::move(pad)}});
  }
  // Picks events by payload type and not by event kind, so magnify and rotate chains both turn up
  // here.
  std::vector<std::vector<std::string>> chains() {
    std::vector<std::vector<std::string>> out;
    for (const runtime::QueuedEvent& q : w.state().events.records())
      if (const auto* p = dynamic_cast<const input::GestureChainPayload*>(q.event.payload.get())) out.push_back(p->chain);
    return out;
  }
};

// The point 20,20 is over the pad, yet the rotate chain names only the app, since the pad has no
// `on_rotate`. For the wheel, `magnify_at` returns whether it was used as a magnification: false
// with no handler or a delta of 0. A delta of 10 reaches the handler as -0.05, with the sign
// turned. Both sides of the comparison go through to_string, so differences past six decimals do
// not count.
TEST(Gestures, ChainsHoldTheElementsWithTheGesturesHandler) {
  GestureWindow none(false);
  EXPECT_FALSE(magnify_at(none.w.state(), 20, 20, 10));  // nothing magnifies: the wheel scrolls
  queue_magnify(none.w.state(), {.kind = input::GestureKind::magnify, .value = 0.1f, .x = 20, .y = 20}, 20, 20);
  EXPECT_TRUE(none.chains().empty());
  queue_rotate(none.w.state(), 15, 20, 20, Phase::changed);
  EXPECT_EQ(none.chains(), (std::vector<std::vector<std::string>>{{"app"}}));
  none.w.drain();
  EXPECT_EQ(none.w.take_log(), std::vector<std::string>{"rotate " + std::to_string(15.0f)});

  GestureWindow pad(true);
  EXPECT_FALSE(magnify_at(pad.w.state(), 20, 20, 0));
  EXPECT_TRUE(magnify_at(pad.w.state(), 20, 20, 10));
  pad.w.drain();
  EXPECT_EQ(pad.w.take_log(), std::vector<std::string>{"magnify " + std::to_string(-0.05f)});
}

}  // namespace
}  // namespace kelp::gesture
