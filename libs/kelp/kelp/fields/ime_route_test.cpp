// Input-method events queued by a host reach the focused text field through
// the input dispatch: pre-edits and commits edit the application's state,
// the change handler runs when the text changed, and the key releases of a
// composition are marked to be swallowed.
#include <gtest/gtest.h>

#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/el/visual.h"
#include "kelp/fields/testing/field_tree.h"
#include "kelp/dispatch/dispatch.h"
#include "kelp/window_state/press_tracker.h"
#include "kelp/input/queue.h"
#include "kelp/keys/host_queue.h"

namespace kelp::focus {
namespace {

using fields::testing::FieldSetup;
using fields::testing::edit_of;
using fields::testing::field_tree;
using input::ImeEvent;
using input::ImeKind;

// Queues the event the way a host does and runs the frame's dispatch of it.
bool deliver(window_state::WindowState& rt, ImeEvent event) {
  input::push_ime_event(rt, std::move(event));
  runtime::Tx pending;
  // Stays false if the push queued nothing; with several events in the queue, the last one's
  // answer counts.
  bool result = false;
  for (runtime::QueuedEvent& q : rt.events.take()) result = dispatch::dispatch(rt, q.event, pending);
  return result;
}

TEST(ImeRoute, EventsReachTheFocusedBoundField) {
  struct Case {
    const char* name;
    FieldSetup setup;
    std::optional<std::string> focused;
    bool composing_before;
    ImeEvent event;
    bool delivered;
    std::string text;
    bool composing_after;
    std::vector<std::string> calls;
    bool swallow_releases;
  };
  const ImeEvent pre{.kind = ImeKind::preedit, .text = "か", .range = std::nullopt};
  const ImeEvent empty{.kind = ImeKind::preedit, .text = "", .range = std::nullopt};
  const ImeEvent commit{.kind = ImeKind::commit, .text = "漢", .range = std::nullopt};
  const std::string field = "app/field";
  // A pre-edit is held in the composition and not in the text, so "ab" stays until a commit makes
  // it "ab漢" and runs the change handler. An empty pre-edit marks key releases only if there was a
  // composition to end: the two rows that send one differ in nothing else.
  const std::vector<Case> cases = {
      {"a pre-edit shows without a change", {}, field, false, pre, true, "ab", true, {}, true},
      {"a commit inserts and calls on_change", {}, field, true, commit, true, "ab漢", false, {"change"}, true},
      {"an empty pre-edit ends a composition", {}, field, true, empty, true, "ab", false, {}, true},
      {"an empty pre-edit outside a composition leaves releases alone", {}, field, false, empty, true, "ab", false, {},
       false},
      {"a secure field takes no commit", {.secure = true}, field, true, commit, true, "ab", false, {}, true},
      {"nothing goes to a button", {}, "app/ok", false, commit, false, "ab", false, {}, false},
      {"nothing goes without a focus", {}, std::nullopt, false, commit, false, "ab", false, {}, false},
      {"a field without a binding takes nothing", {.bound = false}, field, false, commit, false, "ab", false, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    el::EditState before = edit_of("ab", 2, 2);
    if (c.composing_before) before.composition = el::Composition{.text = "k", .cursor = std::nullopt};
    keys::testing::KeyTree t = field_tree(c.setup, before);
    // No value means that no node has the focus.
    t.state().focused_key = c.focused;
    EXPECT_EQ(deliver(t.state(), c.event), c.delivered);
    const el::EditState& after = fields::testing::app(t).field;
    EXPECT_EQ(after.text, c.text);
    EXPECT_EQ(after.composition.has_value(), c.composing_after);
    EXPECT_EQ(t.calls(), c.calls);
    EXPECT_EQ(t.state().key_state.key_up.swallow_next, c.swallow_releases);
    // Being touched follows delivery, not a change of text: the secure field refuses the commit's
    // text, yet it is touched and its composition ends.
    EXPECT_EQ(after.touched != 0, c.delivered);
  }
}

TEST(ImeRoute, ADeliveredEventEndsThePointersClaimOnTheField) {
  const ImeEvent commit{.kind = ImeKind::commit, .text = "漢", .range = std::nullopt};
  // The unbound field is the control: the event is not delivered, so the earlier press must still
  // count.
  for (const bool bound : {true, false}) {
    SCOPED_TRACE(bound ? "bound" : "unbound");
    keys::testing::KeyTree t = field_tree({.bound = bound}, edit_of("ab", 2, 2));
    window_state::PressTracker& presses = t.state().input.pointer.presses;
    // The second press comes 0.1 later at the same point, near enough to count as 2 if this one is
    // still remembered. After a delivered event it starts again at 1.
    presses.press("app/field", 1.0, {5, 5}, window_state::kDoublePressInterval, false);
    EXPECT_EQ(deliver(t.state(), commit), bound);
    // The same press again: a double press only while the first still counts.
    EXPECT_EQ(presses.press("app/field", 1.1, {5, 5}, window_state::kDoublePressInterval, false), bound ? 1 : 2);
  }
}

TEST(ImeRoute, LosingTheWindowFocusEndsTheComposition) {
  keys::testing::KeyTree t = field_tree({}, edit_of("ab", 2, 2));
  // か is three bytes in UTF-8, so the range 0 to 3 covers the whole pre-edit.
  EXPECT_TRUE(deliver(t.state(), ImeEvent{.kind = ImeKind::preedit, .text = "か", .range = std::pair{0u, 3u}}));
  // Without a composition here, its absence at the end would prove nothing.
  ASSERT_TRUE(fields::testing::app(t).field.composition);
  // Raises the flag at once but only queues the event; the loop below has to dispatch it before
  // the field's composition is checked.
  input::queue_ime_reset(t.state());
  EXPECT_TRUE(t.state().key_state.focus.ime_reset);
  runtime::Tx pending;
  for (runtime::QueuedEvent& q : t.state().events.take()) dispatch::dispatch(t.state(), q.event, pending);
  EXPECT_FALSE(fields::testing::app(t).field.composition);
  // The pre-edit is dropped, not committed: か never reaches the text.
  EXPECT_EQ(fields::testing::app(t).field.text, "ab");
}

}  // namespace
}  // namespace kelp::focus
