/*
 * Checks which cursor the pointer code reports for a position, using a small fixed tree of nodes
 * in a test window. Pointer motion, and in one case a press, is fed into the window state before
 * the cursor is asked for.
 */
#include <gtest/gtest.h>

#include "kelp/commit/flat_node.h"
#include "kelp/pointer/pointer.h"
#include "kelp/input/testing/window.h"

namespace kelp::input {
namespace {

using testing::TestWindow;

el::Cursor named(el::CursorKind k) { return el::Cursor{.kind = k, .bytes = {}, .hotspot = {}}; }

// An empty `want` means that no cursor may be reported, as opposed to some default kind.
TEST(Cursor, TheElementUnderThePointerOrThePressedOne) {
  struct Case {
    const char* name;
    el::Point at;
    bool press_first;  // pressed on the card, then moved to `at`
    std::optional<el::CursorKind> want;
  } cases[] = {
      {"a declared cursor", {20, 20}, false, el::CursorKind::Pointer},
      {"inherited from an ancestor", {150, 20}, false, el::CursorKind::Grab},
      {"a text field", {20, 120}, false, el::CursorKind::Text},
      {"nothing declared", {350, 250}, false, std::nullopt},
      {"outside the window", {450, 20}, false, std::nullopt},
      {"the pressed element's while dragging away", {150, 20}, true, el::CursorKind::Pointer},
  };
  for (const Case& c : cases) {
    // A new window for each case keeps a press from carrying over into the next one.
    TestWindow w;
    el::Handlers panel, card, knob, field;
    panel.cursor = named(el::CursorKind::Grab);
    card.on_press = w.logs("press");
    card.cursor = named(el::CursorKind::Pointer);
    knob.on_press = w.logs("knob");
    field.on_press = w.logs("field");
    // Rectangles are given as two corners, and `parent` is an index into this list. The point 150,
    // 20 lies in the knob, which declares no cursor, so the panel's Grab is expected.
    w.install({{.key = "panel", .parent = std::nullopt, .rect = {0, 0, 300, 100}, .handlers = std::move(panel), .region = false},
               {.key = "panel/card", .parent = 0, .rect = {0, 0, 100, 50}, .handlers = std::move(card)},
               {.key = "panel/knob", .parent = 0, .rect = {100, 0, 200, 50}, .handlers = std::move(knob)},
               {.key = "field", .parent = std::nullopt, .rect = {0, 100, 100, 150}, .handlers = std::move(field)}});
    // Index 3 is the field. It declares no cursor either, so the expected Text must come from its
    // role.
    w.state().nodes[3].role = "textbox";
    // Presses on the card. The later move to 150, 20 is over the knob, yet the card's Pointer is
    // expected instead of Grab.
    if (c.press_first) {
      pointer::motion(w.state(), true, 20, 20);
      pointer::button(w.state(), 20, 20);
    }
    pointer::motion(w.state(), true, c.at.x, c.at.y);
    const std::optional<el::Cursor> got = pointer::cursor_at(w.state());
    // Presence is compared first; the kinds are read only if both sides have one.
    EXPECT_EQ(got.has_value(), c.want.has_value()) << c.name;
    if (got && c.want) {
      EXPECT_EQ(got->kind, *c.want) << c.name;
    }
  }
}

}  // namespace
}  // namespace kelp::input
