/*
 * Sends key words, modifier snapshots and resets through keyboard_event, and presses through
 * repeat_guard, then checks what was queued and which input state changed. The guard compares a
 * repeated activation key with the focus at its first press, so its calls depend on the ones
 * before them in the same window. The other tests send one word to a fresh window, whose queue,
 * drag or tooltip state is prepared first.
 */
#include "kelp/keys/key_entry.h"

#include <gtest/gtest.h>

#include "kelp/input/keyboard/repeat_guard.h"
#include "kelp/pointer/pointer.h"
#include "kelp/input/testing/window.h"

namespace kelp::input {
namespace {

using testing::TestWindow;

el::KeyEvent named(el::NamedKey k) { return el::KeyEvent{.key = k}; }

TEST(RepeatGuard, ActivationRepeatsAfterTheFocusMoved) {
  struct Press {
    std::uint8_t code;
    bool repeat;
    std::optional<std::string> focus_before;  // the focused key when the press arrives
  };
  // In the first case Enter goes down on "button" and its repeat arrives on "dialog/ok", so the
  // repeat is swallowed and a held key does not activate the dialog too. Key 20 in between drops
  // the record, and the later repeat passes even though the focus differs.
  struct Case {
    const char* name;
    std::vector<Press> presses;
    bool last_swallowed;
  } cases[] = {
      {"the focus moved into a dialog", {{key_code::enter, false, "button"}, {key_code::enter, true, "dialog/ok"}}, true},
      {"the focus stayed", {{key_code::enter, false, "button"}, {key_code::enter, true, "button"}}, false},
      {"the focus went away", {{key_code::space, false, "button"}, {key_code::space, true, std::nullopt}}, true},
      {"another key in between", {{key_code::enter, false, "button"}, {20, false, "button"}, {key_code::enter, true, "ok"}}, false},
      {"a modifier in between keeps the record", {{key_code::enter, false, "b"}, {60, false, "b"}, {key_code::enter, true, "ok"}}, true},
      {"a repeat of another code", {{key_code::enter, false, "button"}, {key_code::escape, true, "ok"}}, false},
      {"not an activation key", {{20, false, "a"}, {20, true, "b"}}, false},
  };
  for (const Case& c : cases) {
    TestWindow w;
    bool swallowed = false;
    for (const Press& p : c.presses) {
      // Has to be set before the guard runs, since the guard reads the focus of the moment. Only
      // the answer to the last press is compared.
      w.state().focused_key = p.focus_before;
      swallowed = repeat_guard(w.state(), p.code, nullptr, p.repeat);
    }
    EXPECT_EQ(swallowed, c.last_swallowed) << c.name;
  }
}

TEST(KeyEntry, EscapeEndsADragAndGoesNowhereElse) {
  for (const bool dragging : {false, true}) {
    TestWindow w;
    el::Handlers h;
    h.on_drag = decltype(h.on_drag)([](const el::HandlerStates&, el::DragRecord&, el::Tx&) {});
    w.install({{.key = "d", .parent = std::nullopt, .rect = {0, 0, 100, 100}, .handlers = std::move(h)}});
    if (dragging) pointer::button(w.state(), 10, 10);
    // Empties the queue of whatever the button press left there, so the single event counted below
    // comes from Escape alone.
    w.state().events.take();
    const KeyInput escape = KeyWord{.modifiers = {}, .pressed = true, .repeat = false, .code = key_code::escape};
    EXPECT_TRUE(keys::keyboard_event(w.state(), escape, named(el::NamedKey::Escape), keys::kNoScanCode));
    const auto queued = w.state().events.take();
    ASSERT_EQ(queued.size(), 1u) << dragging;
    // Escape is taken either way; only the kind of the queued event tells whether it ended a drag
    // or goes on as a key press.
    EXPECT_EQ(queued[0].event.kind, dragging ? runtime::EventKind::drag : runtime::EventKind::key_press) << dragging;
  }
}

TEST(KeyEntry, ModifierSnapshotsRunAtOnceOnlyWhenNothingWaits) {
  struct Case {
    const char* name;
    bool queued_before;
    bool stale_tree;
    bool want_queued;
  } cases[] = {
      {"idle and current", false, false, false},
      {"an event waits", true, false, true},
      {"the tree is stale", false, true, true},
  };
  for (const Case& c : cases) {
    TestWindow w;
    w.state().needs_commit = c.stale_tree;
    // A blur serves as the waiting event because its kind differs from key_press, so the check for
    // a queued snapshot cannot mistake one for the other.
    if (c.queued_before) w.state().events.push(runtime::InputEvent(runtime::EventKind::blur));
    const KeyInput snapshot = ModifiersWord{.modifiers = {.shift = true, .ctrl = false, .alt = false, .command = false, .super = false}};
    EXPECT_FALSE(keys::keyboard_event(w.state(), snapshot, std::nullopt, keys::kNoScanCode)) << c.name;
    EXPECT_EQ(w.state().events.holds(runtime::EventKind::key_press), c.want_queued) << c.name;
    // The modifier state is noted on arrival, even in the cases where the snapshot itself has to
    // wait in the queue.
    EXPECT_TRUE(w.state().input.modifiers[0]) << c.name;
    EXPECT_TRUE(w.state().input.snapshot_shift) << c.name;
  }
}

TEST(KeyEntry, AnyKeyPressHidesTheTooltip) {
  struct Case {
    const char* name;
    KeyInput word;
    bool hides;
  } cases[] = {
      {"press", KeyWord{.modifiers = {}, .pressed = true, .repeat = false, .code = 20}, true},
      {"release", KeyWord{.modifiers = {}, .pressed = false, .repeat = false, .code = 20}, false},
      {"snapshot", ModifiersWord{}, false},
      {"reset", ResetWord{}, true},
  };
  for (const Case& c : cases) {
    TestWindow w;
    // The tooltip starts out shown. A reset hides it as a press does, although it carries no key
    // code; a release or a snapshot leaves it alone.
    w.state().input.help.current = true;
    w.state().input.help.shown_key = "tip";
    keys::keyboard_event(w.state(), c.word, std::nullopt, keys::kNoScanCode);
    EXPECT_EQ(w.state().input.help.suppressed, c.hides) << c.name;
  }
}

}  // namespace
}  // namespace kelp::input
