/*
 * Sends requests to perform against a test window and inspects the runtime's event queue, then
 * runs frames to see what the handlers did to the app. Refused requests must return false and
 * leave the queue empty. Tests that change app state need a frame between request and check, and a
 * second one where the next request depends on the rebuilt tree. request_steps is plain arithmetic
 * and is tested without a window.
 */
#include "kelp/a11y/actions.h"

#include <gtest/gtest.h>

#include <limits>

#include "kelp/a11y/testing/window.h"
#include "kelp/a11y/tree.h"
#include "kelp/commit/flat_node.h"
#include "kelp/el/states.h"
#include "kelp/window_state/window_state.h"

namespace kelp::a11y::actions {
namespace {

using runtime::EventKind;

TEST(AccessibilityActions, RequestsBecomeEventsOrAreRefused) {
  struct Case {
    const char* name;
    const char* key;  // null: the window root
    // Or-ed into the element's id: 0 for the element, 1 for its first text run, kLinkBit plus a
    // number for a link.
    std::uint64_t low;
    Kind action;
    // None means that the request must be refused.
    std::optional<EventKind> queued;
    Data data = {};
  };
  // The field note takes a string but not 3.0, because numbers become steps only on elements that
  // are not editable. The last selection names node 1, whose upper bits are not the id of note, so
  // neither end resolves.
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
    // A fresh window for each case starts with an empty queue, so the size below counts this
    // request alone.
    testing::Window w;
    const std::uint64_t target = c.key != nullptr ? (w.id(c.key) | c.low) : tree::kRootId;
    EXPECT_EQ(perform(w.runtime(), {.action = c.action, .target = target, .data = c.data}), c.queued.has_value()) << c.name;
    // Has to stop the test on a mismatch, since the first record is read next.
    ASSERT_EQ(w.state().events.size(), c.queued ? 1u : 0u) << c.name;
    if (!c.queued) continue;
    const runtime::InputEvent& e = w.state().events.records()[0].event;
    EXPECT_EQ(e.kind, *c.queued) << c.name;
    // The event must name the element even when the target was one of its text runs or links.
    EXPECT_EQ(e.key, w.node(c.key).key_path) << c.name;
  }
}

TEST(AccessibilityActions, EditsReachTheFieldInTheNextInputStep) {
  testing::Window w;
  const std::uint64_t note = w.id("note");
  ASSERT_TRUE(perform(w.runtime(), {.action = Kind::set_value, .target = note, .data = std::string("hello")}));
  EXPECT_EQ(w.app().note.text, "draft") << "nothing acts before the input step";
  // Runs the input step that takes the queued event and hands the new text to the app.
  w.frame();
  EXPECT_EQ(w.app().note.text, "hello");
  EXPECT_EQ(w.state().focused_key, w.node("note").key_path) << "the edited field took the focus";
  // The result below shows that set_value left an empty selection at the end of the text:
  // replacing it appends, so hello becomes hello you.
  ASSERT_TRUE(perform(w.runtime(), {.action = Kind::replace_selected_text, .target = note, .data = std::string(" you")}));
  w.frame();
  EXPECT_EQ(w.app().note.text, "hello you");
}

TEST(AccessibilityActions, AnInertOrUnknownTargetIsRefused) {
  testing::Window w;
  // No node holds this id, so the search for the target comes back empty.
  EXPECT_FALSE(perform(w.runtime(), {.action = Kind::click, .target = tree::element_id(0xdead)}));
  // Assigns the flag on every node, true for the key app and false for the others, so earlier
  // values are overwritten.
  for (commit::FlatNode& n : w.state().nodes) n.inert = n.key == "app";  // the column; its button stays usable
  EXPECT_FALSE(perform(w.runtime(), {.action = Kind::scroll_into_view, .target = w.id("app")}));
  EXPECT_TRUE(perform(w.runtime(), {.action = Kind::click, .target = w.id("ok")}));
}

TEST(AccessibilityActions, StepsThatReachARequestedValue) {
  const el::ValueRange five{.value = 5, .min = 0, .max = 10, .step = 1};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    el::ValueRange range;
    double value;
    std::optional<std::int32_t> want;
  };
  // With step 0.5, going from 1 to 2 takes 1 / 0.5 = 2 steps. Without bounds, 9 / 2 = 4.5 rounds
  // to 5. In the saturating case 1e300 / 1e-300 overflows to infinity, which the clamp turns into
  // the largest int32.
  const Case cases[] = {
      {"rounded to whole steps", five, 7.4, 2},
      {"halves away from zero", five, 7.5, 3},
      {"clamped to the maximum", five, 100, 5},
      {"clamped to the minimum", five, -100, -5},
      {"too close to move", five, 5.2, 0},
      {"bounds in either order", {.value = 5, .min = 10, .max = 0, .step = 1}, 7.4, 2},
      {"a bound that is no number gives way", {.value = 5, .min = nan, .max = 8, .step = 1}, 2, 3},
      {"neither bound a number: no clamp", {.value = 0, .min = nan, .max = nan, .step = 2}, 9, 5},
      {"a step of a half", {.value = 1, .min = 0, .max = 2, .step = 0.5}, 2, 2},
      {"saturates", {.value = 0, .min = -1e300, .max = 1e300, .step = 1e-300}, 1e300,
       std::numeric_limits<std::int32_t>::max()},
      {"no step", {.value = 5, .min = 0, .max = 10}, 7, std::nullopt},
      {"a step of 0", {.value = 5, .min = 0, .max = 10, .step = 0}, 7, std::nullopt},
      {"a negative step", {.value = 5, .min = 0, .max = 10, .step = -1}, 7, std::nullopt},
  };
  // Comparing optionals keeps 0 steps, a valid answer, apart from none, which means the range
  // cannot be stepped.
  for (const Case& c : cases) EXPECT_EQ(request_steps(c.range, c.value), c.want) << c.name;
}

// Adds a step handler that sums the requested steps in the app. erase fits a handler written for
// testing::App to a signature that does not mention the app type.
el::El adjustable(el::El e) {
  e.control_mut().on_step = el::states::erase<void(std::int32_t, el::Tx&)>(
      [](testing::App& a, std::int32_t by, el::Tx&) { a.steps += by; });
  return e;
}

TEST(AccessibilityActions, ExpandCollapseAndNumbersReachTheirHandlers) {
  // The view is a function of the app: expanded follows open, and the range's value is 5 + steps.
  // A handler's effect therefore reaches the tree only once the view is built again.
  testing::Window w([](const testing::App& app) {
    return el::El::column()
        .child(el::El().key("more").label("More").expanded(app.open).on_press([](testing::App& a, el::Tx&) {
          a.open = !a.open;
        }))
        .child(adjustable(el::El("slider").key("volume").label("Volume").value_range(
            {.value = static_cast<double>(5 + app.steps), .min = 0, .max = 10, .step = 1})))
        .child(el::El().key("plain").label("Plain").expanded(false));
  });
  struct Case {
    const char* name;
    const char* key;
    Kind action;
    Data data;
    std::optional<EventKind> queued;
  };
  // The element plain says that it is collapsed but has no press handler, so the state alone is
  // not enough to expand it.
  const Case refusals[] = {
      {"collapse what is collapsed", "more", Kind::collapse, {}, std::nullopt},
      {"expand without a press handler", "plain", Kind::expand, {}, std::nullopt},
      {"a number too close to move", "volume", Kind::set_value, 5.2, std::nullopt},
      {"a text for what is no field", "volume", Kind::set_value, std::string("7"), std::nullopt},
      {"a number for what has no range", "more", Kind::set_value, 3.0, std::nullopt},
  };
  for (const Case& c : refusals) {
    EXPECT_FALSE(perform(w.runtime(), {.action = c.action, .target = w.id(c.key), .data = c.data})) << c.name;
  }
  // One check covers the whole loop: no frame ran in between, so an event queued by any of the
  // refusals would still be there.
  ASSERT_EQ(w.state().events.size(), 0u);

  ASSERT_TRUE(perform(w.runtime(), {.action = Kind::expand, .target = w.id("more")}));
  EXPECT_EQ(w.state().events.records()[0].event.kind, EventKind::press);
  w.frame();
  w.frame();  // the commit after the handler
  EXPECT_TRUE(w.app().open);
  EXPECT_FALSE(perform(w.runtime(), {.action = Kind::expand, .target = w.id("more")})) << "already expanded";
  // Accepted because the tree now says expanded; against the tree from before the two frames,
  // collapse would be refused.
  EXPECT_TRUE(perform(w.runtime(), {.action = Kind::collapse, .target = w.id("more")}));
  w.frame();
  w.frame();
  EXPECT_FALSE(w.app().open);

  // (7.4 - 5) / 1 = 2.4 rounds to 2 steps.
  ASSERT_TRUE(perform(w.runtime(), {.action = Kind::set_value, .target = w.id("volume"), .data = 7.4}));
  w.frame();
  w.frame();  // the range now reads 7
  EXPECT_EQ(w.app().steps, 2) << "two steps up from 5";
  // From 7, the request is cut to 10 and asks for 3 more steps, so the sum is 2 + 3 = 5. Against a
  // range still reading 5 it would ask for 5 more and end at 7.
  ASSERT_TRUE(perform(w.runtime(), {.action = Kind::set_value, .target = w.id("volume"), .data = 100.0}));
  w.frame();
  EXPECT_EQ(w.app().steps, 5) << "clamped at the maximum of 10";
}

TEST(AccessibilityActions, ALinksContextMenuOpensAtItsFirstLine) {
  testing::Window w([](const testing::App&) {
    // The end of the link's range is excluded: terms starts at 9, after "Read the ", and its five
    // characters end before 14.
    return el::El::text("Read the terms")
        .key("it")
        .link(9, 14, "terms")
        .on_link_secondary([](testing::App&, std::string_view, el::Tx&, el::Point) {});
  });
  const std::uint64_t text = w.id("it");
  // The text has a single link, numbered 0, so number 1 has no rectangle to open a menu at.
  EXPECT_FALSE(perform(w.runtime(), {.action = Kind::show_context_menu, .target = tree::link_id(text, 1)}))
      << "no such link on screen";
  ASSERT_TRUE(perform(w.runtime(), {.action = Kind::show_context_menu, .target = tree::link_id(text, 0)}));
  const runtime::InputEvent& e = w.state().events.records()[0].event;
  EXPECT_EQ(e.kind, EventKind::link_secondary);
  EXPECT_EQ(e.word, 0u);
  EXPECT_GT(e.point.x, w.node("it").rect.x0) << "the link starts after the first words";
  // The point lies on the lower edge of the link's first line, which may touch the element's
  // bottom but not pass it.
  EXPECT_LE(e.point.y, w.node("it").rect.y1);
}

}  // namespace
}  // namespace kelp::a11y::actions
