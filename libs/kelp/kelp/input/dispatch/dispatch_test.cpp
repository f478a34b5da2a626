/*
 * Drives a small test window with input and checks what event dispatch makes of it: which handlers
 * run and in what order, what the dispatch call returns, and what it leaves in the transaction and
 * the window state. Elements are installed first, with handlers that append to a log shared with
 * the window. The pointer tests then report motions and buttons and let a frame or a drain deliver
 * the resulting events. The other tests build an event themselves, or take one from the queue, and
 * pass it to dispatch directly.
 */
#include "kelp/dispatch/dispatch.h"

#include <gtest/gtest.h>

#include "kelp/input/dispatch/payloads.h"
#include "kelp/pointer/pointer.h"
#include "kelp/input/queue.h"
#include "kelp/input/testing/window.h"

namespace kelp::input {
namespace {

using testing::NodeSpec;
using testing::TestWindow;

// Each handler writes a distinct line to the window's log, so a test can compare both which
// handlers ran and their order.
el::Handlers button(const TestWindow& w) {
  el::Handlers h;
  h.on_press = w.logs("press");
  h.on_double_press = w.logs("double press");
  h.on_hover = w.logs("hover");
  h.on_hover_change = w.logs_bool("hovered");
  h.on_drag = decltype(h.on_drag)([log = w.log](const el::HandlerStates&, el::DragRecord& r, el::Tx&) {
    // Indexed by the numeric value of the phase, so the names must stay in the order of that enum.
    // The offset is cut to a whole number to keep the expected lines simple.
    static constexpr const char* phases[] = {"down", "move", "up"};
    log->push_back(std::string("drag ") + phases[static_cast<int>(r.phase)] + " " + std::to_string(static_cast<int>(r.dx)) +
                   " count " + std::to_string(r.click_count));
  });
  return h;
}

// A scripted pointer session: every step is a host report followed by one frame.
TEST(Dispatch, ScriptedPointerSessionReachesHandlersInOrder) {
  TestWindow w;
  el::Handlers other;
  other.on_press = w.logs("other press");
  w.install({{.key = "b", .parent = std::nullopt, .rect = {10, 10, 110, 60}, .handlers = button(w)},
             {.key = "o", .parent = std::nullopt, .rect = {200, 10, 300, 60}, .handlers = std::move(other)}});
  window_state::WindowState& rt = w.state();
  struct Step {
    enum { move, down, up } what;
    float x, y;
  };
  // The drag offset counts from the down position, not from the previous move: down at x 50, then
  // moves to 60 and 70, give 10 and 20. The release at 70 is still inside "b", so it also presses.
  // The down at (72, 36) lands one point from the one before it and counts 2, which adds the
  // double press. The last three steps leave "b" for "o", which logs its press alone.
  const Step script[] = {
      {Step::move, 50, 30}, {Step::down, 50, 30}, {Step::move, 60, 30}, {Step::move, 70, 35}, {Step::up, 70, 35},
      {Step::move, 71, 35}, {Step::down, 71, 35}, {Step::up, 71, 35},  {Step::down, 72, 36}, {Step::up, 72, 36},
      {Step::move, 250, 30}, {Step::down, 250, 30}, {Step::up, 250, 30},
  };
  for (const Step& s : script) {
    switch (s.what) {
      case Step::move: pointer::motion(rt, true, s.x, s.y); break;
      case Step::down: pointer::button(rt, s.x, s.y); break;
      case Step::up: pointer::button_release(rt, s.x, s.y); break;
    }
    // A frame after every step delivers that step's events before the next report arrives.
    w.frame(0.016, 0.0);
  }
  const std::vector<std::string> want = {
      "hovered on", "hover",  //
      "drag down 0 count 1", "drag move 10 count 1", "drag move 20 count 1", "drag up 20 count 1", "press",
      "drag down 0 count 1", "drag up 0 count 1", "press",  //
      "drag down 0 count 2", "drag up 0 count 2", "press", "double press",  //
      "hovered off", "other press",
  };
  EXPECT_EQ(w.take_log(), want);
  // Hover changes and drag moves appear in the handler log above but leave no trace.
  EXPECT_EQ(w.take_traces(), (std::vector<std::string>{"drag Down b", "drag Up b", "press b", "drag Down b", "drag Up b",
                                                       "press b", "drag Down b", "drag Up b", "press b", "double press b",
                                                       "press o"}))
      << "a drag logs its down and its up only";
}

// Scratch written by one drag call is handed to the next call of the same drag, and only the move
// arrives with its transaction already marked instant.
TEST(Dispatch, DragScratchAndInstantMoves) {
  TestWindow w;
  el::Handlers h;
  h.on_drag = decltype(h.on_drag)([log = w.log](const el::HandlerStates&, el::DragRecord& r, el::Tx& tx) {
    // Logged before the write below, so the first call shows the starting 0 and the next two show
    // the 5 stored by the call before.
    log->push_back(std::to_string(static_cast<int>(r.scratch)) + (tx.instant_flag ? " instant" : ""));
    r.scratch = 5.0f;
  });
  w.install({{.key = "d", .parent = std::nullopt, .rect = {0, 0, 100, 100}, .handlers = std::move(h)}});
  pointer::motion(w.state(), true, 10, 10);
  pointer::button(w.state(), 10, 10);
  pointer::motion(w.state(), true, 20, 10);
  pointer::button_release(w.state(), 20, 10);
  // Nothing is delivered between the pointer calls on purpose: one drain runs the down, move and
  // up in turn.
  w.drain();
  EXPECT_EQ(w.take_log(), (std::vector<std::string>{"0", "5 instant", "5"}));
}

// The same handler marks its transaction live-only in both cases. For the press, dispatch returns
// false, the instant flag stays out of the pending transaction and the window's counter goes to 1.
// For the dismiss, the result and the flag pass through and the counter stays 0.
TEST(Dispatch, LiveOnlyRuleAppliesToNamedKinds) {
  struct Case {
    const char* name;
    runtime::EventKind kind;
    bool want_result;
    bool want_instant;
    std::uint64_t want_count;
  } cases[] = {
      {"named press", runtime::EventKind::press, false, false, 1},
      {"unnamed dismiss", runtime::EventKind::dismiss, true, true, 0},
  };
  for (const Case& c : cases) {
    TestWindow w;
    el::TxHandler live([](const el::HandlerStates&, el::Tx& tx) {
      tx.live_only = true;
      tx.instant();
    });
    el::Handlers h;
    h.on_press = live;
    h.on_dismiss = el::DismissHandler{.fn = live, .dismiss_flag = el::DismissFlag::OutsidePress};
    w.install({{.key = "e", .parent = std::nullopt, .rect = {0, 0, 10, 10}, .handlers = std::move(h)}});
    runtime::InputEvent e(c.kind, "e");
    runtime::Tx pending;
    EXPECT_EQ(dispatch::dispatch(w.state(), e, pending), c.want_result) << c.name;
    EXPECT_EQ(pending.instant_flag, c.want_instant) << c.name;
    EXPECT_EQ(w.state().input.live_only_count, c.want_count) << c.name;
  }
}

// An event whose key matches no installed element returns false and leaves no press trace, as does
// a blur while nothing is focused.
TEST(Dispatch, GoneElementsDropTheirEvents) {
  TestWindow w;
  w.install({{.key = "here", .parent = std::nullopt, .rect = {0, 0, 10, 10}, .handlers = button(w)}});
  struct Case {
    const char* name;
    runtime::InputEvent event;
    bool want;
  };
  Case cases[] = {
      {"press of a gone key", runtime::InputEvent(runtime::EventKind::press, "gone"), false},
      {"blur with nothing focused", runtime::InputEvent(runtime::EventKind::blur), false},
      {"press of a live key", runtime::InputEvent(runtime::EventKind::press, "here"), true},
  };
  for (Case& c : cases) {
    runtime::Tx pending;
    EXPECT_EQ(dispatch::dispatch(w.state(), c.event, pending), c.want) << c.name;
  }
  runtime::InputEvent end(runtime::EventKind::drag_end, "gone");
  // The outcome travels as a byte in the event, and the trace below prints it as "Cancelled".
  end.sub_kind = static_cast<std::uint8_t>(DragOutcome::cancelled);
  runtime::Tx pending;
  EXPECT_FALSE(dispatch::dispatch(w.state(), end, pending));
  EXPECT_EQ(w.take_traces(), (std::vector<std::string>{"press here", "drag-end Cancelled gone"}))
      << "a drag end is logged even for a gone element";
}

// An event with a key gives that element the focus, and one without a key takes it away again.
// Repeating the keyless event finds nothing to clear and returns false.
TEST(Dispatch, HoverFocusWithAndWithoutKey) {
  TestWindow w;
  w.install({{.key = "c", .parent = std::nullopt, .rect = {0, 0, 10, 10}, .handlers = {}}});
  runtime::Tx pending;
  runtime::InputEvent give(runtime::EventKind::hover_focus, "c");
  EXPECT_TRUE(dispatch::dispatch(w.state(), give, pending));
  EXPECT_EQ(w.state().focused_key, "c");
  EXPECT_TRUE(pending.instant_flag);
  runtime::InputEvent clear(runtime::EventKind::hover_focus);
  EXPECT_TRUE(dispatch::dispatch(w.state(), clear, pending));
  EXPECT_EQ(w.state().focused_key, std::nullopt);
  runtime::InputEvent again(runtime::EventKind::hover_focus);
  EXPECT_FALSE(dispatch::dispatch(w.state(), again, pending)) << "no focus given by hover is left";
}

// A focus request marks the focus as requested; every other move of the focus clears the mark.
TEST(Dispatch, FocusRequestMarksTheFocusAsRequested) {
  struct Case {
    const char* what;
    runtime::EventKind kind;
    const char* key;
    bool requested;
  } cases[] = {
      {"a request to focus an element", runtime::EventKind::focus, "c", true},
      {"a request to clear the focus", runtime::EventKind::focus, "", true},
      {"focus that follows the hover", runtime::EventKind::hover_focus, "c", false},
  };
  for (const Case& c : cases) {
    TestWindow w;
    w.install({{.key = "c", .parent = std::nullopt, .rect = {0, 0, 10, 10}, .handlers = {}}});
    // Starts from the opposite of the expected value, so the check passes only if dispatch really
    // wrote the mark. The request with an empty key must set it too, although nothing is focused
    // at that point.
    w.state().key_state.focus.programmatic_focus = !c.requested;
    runtime::Tx pending;
    runtime::InputEvent e(c.kind, c.key);
    EXPECT_TRUE(dispatch::dispatch(w.state(), e, pending)) << c.what;
    EXPECT_EQ(w.state().key_state.focus.programmatic_focus, c.requested) << c.what;
  }
}

}  // namespace
}  // namespace kelp::input

namespace kelp::input {
namespace {

// The chain runs from the innermost element outwards, and an element without a handler for the
// gesture's kind is passed over. Rotate therefore skips "outer/inner", which only magnifies, and
// reaches "outer". With no handler along the chain, or an empty chain, dispatch returns false and
// nothing is logged.
TEST(Dispatch, GesturesGoAlongTheirChain) {
  struct Case {
    const char* name;
    GestureKind kind;
    std::vector<std::string> chain;
    bool want;
    std::vector<std::string> log;
  } cases[] = {
      {"the inner element magnifies", GestureKind::magnify, {"outer/inner", "outer"}, true, {"inner magnify"}},
      {"the outer element rotates", GestureKind::rotate, {"outer/inner", "outer"}, true, {"outer rotate"}},
      {"nobody smart-magnifies", GestureKind::smart_magnify, {"outer/inner", "outer"}, false, {}},
      {"an empty chain", GestureKind::magnify, {}, false, {}},
  };
  for (const Case& c : cases) {
    TestWindow w;
    el::Handlers inner, outer;
    inner.gestures.get_or_create().on_magnify =
        decltype(el::GestureHandlers::on_magnify)([log = w.log](const el::HandlerStates&, float, el::Tx&) { log->push_back("inner magnify"); });
    outer.gestures.get_or_create().on_rotate =
        decltype(el::GestureHandlers::on_rotate)([log = w.log](const el::HandlerStates&, float, el::Tx&) { log->push_back("outer rotate"); });
    // The parent is given as an index into this list, so "outer" has to come first.
    w.install({{.key = "outer", .parent = std::nullopt, .rect = {0, 0, 100, 100}, .handlers = std::move(outer)},
               {.key = "outer/inner", .parent = 0, .rect = {0, 0, 50, 50}, .handlers = std::move(inner)}});
    runtime::InputEvent e(runtime::EventKind::gesture);
    e.payload = std::make_unique<GestureChainPayload>(c.chain, c.kind, 1.5f, 0);
    runtime::Tx pending;
    EXPECT_EQ(dispatch::dispatch(w.state(), e, pending), c.want) << c.name;
    EXPECT_EQ(w.take_log(), c.log) << c.name;
  }
}

}  // namespace
}  // namespace kelp::input

namespace kelp::input {
namespace {

// The target has two levels: an empty outer optional is content nobody asked for, a set outer with
// an empty inner is a request by the window, and a key is a request by that field. Nothing is
// focused here, so the paste meant for "root/field" is stale and is dropped even though the root
// has a receiver.
TEST(Dispatch, PastesReachTheWindowUnlessStale) {
  using Target = std::optional<std::optional<std::string>>;
  struct Case {
    const char* name;
    Target target;
    bool receiver;
    bool want;
    std::vector<std::string> traces;
  } cases[] = {
      {"injected content", std::nullopt, true, true, {"paste window"}},
      {"asked for the window", Target(std::optional<std::string>()), true, true, {"paste window"}},
      {"asked for a field that lost the focus", Target(std::optional<std::string>("root/field")), true, false, {}},
      {"no receiver", std::nullopt, false, false, {}},
  };
  for (const Case& c : cases) {
    TestWindow w;
    el::Handlers root;
    if (c.receiver)
      root.on_paste = el::Flagged<el::PasteHandler>{
          .fn = el::PasteHandler([log = w.log](const el::HandlerStates&, const el::PasteRequest& r, el::Tx&) {
            log->push_back("pasted " + r.text);
            return true;
          }),
          .flag = 0};
    w.install({{.key = "root", .parent = std::nullopt, .rect = {0, 0, 100, 100}, .handlers = std::move(root), .region = false}});
    queue_paste(w.state(), el::PasteRequest{.text = "hello", .html = std::nullopt, .mode = el::PasteMode::PlainText}, c.target);
    runtime::Tx pending;
    // Starts as false, so a paste that never reached the queue would also read as not delivered.
    bool result = false;
    for (runtime::QueuedEvent& q : w.state().events.take()) result = dispatch::dispatch(w.state(), q.event, pending);
    EXPECT_EQ(result, c.want) << c.name;
    EXPECT_EQ(w.take_traces(), c.traces) << c.name;
    EXPECT_EQ(w.take_log().size(), c.want ? 1u : 0u) << c.name;
  }
}

}  // namespace
}  // namespace kelp::input
