/*
 * Checks what focus reports, host key input and a replaced app state leave behind in the window,
 * largely by reading its event queue. Two helpers turn the queued records into short lists to
 * compare; they only read, while `events.take()` empties the queue and also serves to drop events
 * left by setup. The window is either a KeyTree without nodes or a TestWindow with one draggable
 * node for the press to hit.
 */
#include "kelp/el/el.h"
#include "kelp/el/visual.h"
#include "kelp/keys/window_focus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/pointer/pointer.h"
#include "kelp/input/queue.h"
#include "kelp/input/testing/window.h"
#include "kelp/keys/host_queue.h"
#include "kelp/keys/testing/key_tree.h"
#include "kelp/keys/key_up.h"
#include "kelp/keys/replace_state.h"

namespace kelp::keys {
namespace {

using testing::KeyTree;

std::vector<std::uint8_t> focus_events(const window_state::WindowState& rt) {
  std::vector<std::uint8_t> out;
  for (const runtime::QueuedEvent& q : rt.events.records()) {
    if (q.event.kind == runtime::EventKind::window_focus) out.push_back(q.event.flag);
  }
  return out;
}

TEST(WindowFocus, ChangesQueueOneEventAndALossForgetsHeldKeys) {
  KeyTree t;
  window_state::WindowState& rt = t.state();
  // Only the first, third and fifth reports change anything, which gives the flags 1, 0, 1
  // expected below.
  const std::vector<bool> reports = {true, true, false, false, true};
  for (const bool r : reports) {
    if (r) {
      rt.focused_key = "field";
      // Gives each loss a held key to forget. The last report is a gain, so a key is down again
      // when the final loss comes.
      gesture::note_key_down(rt, false);  // a key goes down while the window has focus
    }
    set_window_focus(rt, r);
  }
  // The tree has no nodes, so no root can be listening. Events are queued all the same, because a
  // listener is not required before the first commit or while one is pending.
  EXPECT_EQ(focus_events(rt), (std::vector<std::uint8_t>{1, 0, 1}));
  set_window_focus(rt, false);
  EXPECT_EQ(rt.key_state.key_up.key_downs, 0u);  // no key-up is owed once focus is gone
  EXPECT_FALSE(rt.key_state.key_up.remembered_target.has_value());
  EXPECT_TRUE(rt.key_state.window.blur_done);
}

// What the queue holds, by kind, with the key of hover changes.
std::vector<std::string> queued(const window_state::WindowState& rt) {
  std::vector<std::string> out;
  for (const runtime::QueuedEvent& q : rt.events.records()) {
    switch (q.event.kind) {
      case runtime::EventKind::window_focus: out.push_back("focus " + std::to_string(q.event.flag)); break;
      case runtime::EventKind::key_press: out.push_back("modifiers"); break;
      case runtime::EventKind::hover_change: out.push_back("hover " + q.event.key + " " + std::to_string(q.event.flag)); break;
      default: out.push_back("other"); break;
    }
  }
  return out;
}

void focus_handler(el::StateRef state, bool focused, el::Tx&) {
  state.as<testing::App>().calls.push_back(focused ? "focused" : "blurred");
}

TEST(WindowFocus, ALossReleasesModifiersOnceAndEndsHoverAfterTheFocusEvent) {
  KeyTree t;
  window_state::WindowState& rt = t.state();
  rt.key_state.window.handler = &focus_handler;
  set_window_focus(rt, true);  // the first report calls the handler even when it reports focus
  // Drops the event of the first gain, so that only what follows the loss is compared.
  rt.events.take();
  rt.input.modifiers = {true, true, false, false, false};
  rt.input.hover.notified = {"app/row"};
  rt.input.pointer.presses.last = window_state::PressMemory{.key = "app/field", .count = 2};
  set_window_focus(rt, false);
  // Repeats the report before it and must add nothing to the queue.
  set_window_focus(rt, false);
  EXPECT_EQ(queued(rt), (std::vector<std::string>{"focus 0", "modifiers", "hover app/row 0"}));
  EXPECT_EQ(rt.input.modifiers, (std::array<bool, 5>{}));
  EXPECT_TRUE(rt.input.hover.notified.empty());
  EXPECT_FALSE(rt.input.pointer.presses.last);  // a double click split by the loss counts as two
  EXPECT_EQ(t.calls(), (std::vector<std::string>{"focused", "blurred"}));
}

TEST(HostQueue, RepeatsAreMarkedAndNeverEndADragAndImeResetsAskTheHost) {
  input::testing::TestWindow w;
  el::Handlers h;
  h.on_drag = decltype(h.on_drag)([](const el::HandlerStates&, el::DragRecord&, el::Tx&) {});
  w.install({{.key = "d", .parent = std::nullopt, .rect = {0, 0, 100, 100}, .handlers = std::move(h)}});
  window_state::WindowState& rt = w.state();
  pointer::button(rt, 10, 10);  // a press on an element that drags
  rt.events.take();
  // Empties the queue on each call, so a later call sees only the events added since. Checks on
  // `records()` have to come before it.
  const auto kinds = [&] {
    std::vector<runtime::EventKind> out;
    for (const runtime::QueuedEvent& q : rt.events.take()) out.push_back(q.event.kind);
    return out;
  };
  input::queue_key_repeat(rt, testing::key(el::NamedKey::Escape));
  input::queue_ime_reset(rt);
  // Asserted, not just expected, because the next line reads record 0.
  ASSERT_EQ(rt.events.size(), 2u);
  EXPECT_EQ(rt.events.records()[0].event.word, input::kKeyRepeatWord);
  EXPECT_TRUE(rt.key_state.focus.ime_reset);
  const std::vector<runtime::EventKind> after_repeat = kinds();
  EXPECT_EQ(std::count(after_repeat.begin(), after_repeat.end(), runtime::EventKind::drag), 0);
  input::queue_event(rt, testing::key(el::NamedKey::Escape), 0);  // a first press ends the drag instead
  // The list holds the drag event alone: this Escape is used up by ending the drag and is not
  // queued as a key press.
  EXPECT_EQ(kinds(), std::vector<runtime::EventKind>{runtime::EventKind::drag});
}

TEST(ReplaceState, TheNewStateIsInPlaceAndTheNextFrameCommits) {
  KeyTree t;
  window_state::WindowState& rt = t.state();
  // Cleared first, so that the flag seen at the end can only come from what follows.
  rt.needs_commit = false;
  testing::App next;
  next.calls = {"replaced"};
  replace_state(rt, runtime::app_state(std::move(next)));
  EXPECT_EQ(testing::app_of(rt).calls, std::vector<std::string>{"replaced"});
  EXPECT_TRUE(rt.needs_commit);
}

}  // namespace
}  // namespace kelp::keys
