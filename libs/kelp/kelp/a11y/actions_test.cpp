/*
 * Checks how `perform` turns an assistive technology's request into at most one queued runtime
 * event, and that its result says whether one was queued. A table of requests covers what is
 * accepted and what is refused, each on a fresh window. The other tests run frames to show that a
 * queued edit changes the field only in the next input step, and that inert or unknown targets are
 * turned away.
 */
#include "kelp/a11y/actions.h"

#include <gtest/gtest.h>

#include "kelp/a11y/testing/window.h"
#include "kelp/a11y/tree.h"

namespace kelp::a11y::actions {
namespace {

using runtime::EventKind;

TEST(AccessibilityActions, RequestsBecomeEventsOrAreRefused) {
  struct Case {
    const char* name;
    const char* key;  // null: the window root
    // Combined by OR with the element's id to name a part of it: 0 is the element itself, 1 a text
    // run in it, and `kLinkBit + 0` its link number 0.
    std::uint64_t low;
    Kind action;
    // Empty means refused: `perform` returns false and the queue stays empty.
    std::optional<EventKind> queued;
    Data data = {};
  };
  const Case cases[] = {
      {"click on a pressable element", "ok", 0, Kind::click, EventKind::press},
      {"click on a text run acts on its element", "ok", 1, Kind::click, EventKind::press},
      {"click without a press handler", "panel", 0, Kind::click, std::nullopt},
      {"click on a field focuses it", "secret", 0, Kind::click, EventKind::a11y_action},
      {"click on a link", "greeting", tree::kLinkBit + 0, Kind::click, EventKind::link},
      {"focus on what cannot take it", "panel", 0, Kind::focus, std::nullopt},
      {"scrolling what does not scroll", "panel", 0, Kind::scroll_down, std::nullopt},
      {"scroll into view", "panel", 0, Kind::scroll_into_view, EventKind::a11y_action},
      {"context menu without a handler", "ok", 0, Kind::show_context_menu, std::nullopt},
      {"blur is never taken", "ok", 0, Kind::blur, std::nullopt},
      {"the root", nullptr, 0, Kind::click, std::nullopt},
      {"a new value for a field", "note", 0, Kind::set_value, EventKind::a11y_action, std::string("x")},
      {"a value without a text", "note", 0, Kind::set_value, std::nullopt},
      {"a number for a field", "note", 0, Kind::set_value, std::nullopt, 3.0},
      {"a value for what is no field", "panel", 0, Kind::set_value, std::nullopt, std::string("x")},
      {"a selection in another element", "note", 0, Kind::set_text_selection, std::nullopt,
       node::TextSelection{.anchor = {.node = 1, .character = 0}, .focus = {.node = 1, .character = 0}}},
  };
  for (const Case& c : cases) {
    // A new window for each case, so that the queue size below counts this request's event alone.
    testing::Window w;
    const std::uint64_t target = c.key != nullptr ? (w.id(c.key) | c.low) : tree::kRootId;
    EXPECT_EQ(perform(*w.rt, {.action = c.action, .target = target, .data = c.data}), c.queued.has_value()) << c.name;
    // An assertion rather than an expectation, because `records()[0]` is read below and must
    // exist.
    ASSERT_EQ(w.rt->events.size(), c.queued ? 1u : 0u) << c.name;
    // This also keeps the root's case, whose key is null, away from the `w.node(c.key)` lookup.
    if (!c.queued) continue;
    const runtime::InputEvent& e = w.rt->events.records()[0].event;
    EXPECT_EQ(e.kind, *c.queued) << c.name;
    // The event carries the element's key path even when the request named a text run or a link
    // inside it.
    EXPECT_EQ(e.key, w.node(c.key).key_path) << c.name;
  }
}

TEST(AccessibilityActions, EditsReachTheFieldInTheNextInputStep) {
  testing::Window w;
  const std::uint64_t note = w.id("note");
  ASSERT_TRUE(perform(*w.rt, {.action = Kind::set_value, .target = note, .data = std::string("hello")}));
  EXPECT_EQ(w.app().note.text, "draft") << "nothing acts before the input step";
  w.frame();
  EXPECT_EQ(w.app().note.text, "hello");
  EXPECT_EQ(w.rt->focused_key, w.node("note").key_path) << "the edited field took the focus";
  // This needs the frame above, which made the text "hello". The result "hello you" shows that the
  // first edit left the caret at the end with nothing selected.
  ASSERT_TRUE(perform(*w.rt, {.action = Kind::replace_selected_text, .target = note, .data = std::string(" you")}));
  w.frame();
  EXPECT_EQ(w.app().note.text, "hello you");
}

TEST(AccessibilityActions, AnInertOrUnknownTargetIsRefused) {
  testing::Window w;
  EXPECT_FALSE(perform(*w.rt, {.action = Kind::click, .target = tree::element_id(0xdead)}));
  // Only the column's own flag is set, and the flag of every other node is cleared. The button's
  // click still succeeds, so a refusal depends on the target's own flag and not on its ancestors'.
  for (commit::FlatNode& n : w.rt->nodes) n.inert = n.key == "app";  // the column; its button stays usable
  EXPECT_FALSE(perform(*w.rt, {.action = Kind::scroll_into_view, .target = w.id("app")}));
  EXPECT_TRUE(perform(*w.rt, {.action = Kind::click, .target = w.id("ok")}));
}

}  // namespace
}  // namespace kelp::a11y::actions
