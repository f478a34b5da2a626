// Presses and drags in a bound field over a real layout of its text: the
// press tracker counts the presses, the route selects by the unit the count
// chose, a Shift-press extends from the anchor, and drags extend by the
// press's unit in either direction.
#include "kelp/el/el.h"
#include "kelp/el/visual.h"
#include "kelp/fields/pointer_route.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/fields/field_scrolls.h"
#include "kelp/fields/testing/field_tree.h"
#include "kelp/keys/dispatch.h"
#include "kelp/text/layout.h"
#include "kelp/text/positions.h"
#include "kelp/text/text_cx.h"

namespace kelp::fields {
namespace {

using testing::app;
using testing::edit_of;
using testing::field_tree;
using testing::FieldSetup;
using testing::KeyTree;

constexpr const char* kField = "app/field";
using Selection = std::pair<std::uint32_t, std::uint32_t>;  // anchor, caret

class Field {
 public:
  Field(std::string text, std::uint32_t caret, FieldSetup o = {})
      : t_(field_tree(o, edit_of(text, caret, caret))) {
    text::TextStyle style;
    style.font_size = 13;
    layout_ = text::layout_plain(cx_, text, {}, style, 0, 1.0f, text::unbounded);
    t_.state().nodes[2].text_layout = layout_;
    t_.place_all();
    t_.state().focused_key.reset();
  }

  // A point in the field's text space `frac` of the way across the character at byte `at`.
  float x_in(std::uint32_t at, float frac) const {
    const float a = text::caret_position(*layout_, at).x;
    const float b = text::caret_position(*layout_, at + 1).x;
    return a + (b - a) * frac;
  }
  // A press as the pointer step records it: counted by the tracker, then routed.
  bool press(float x, bool shift = false) {
    window_state::PressTracker& tracker = t_.state().input.pointer.presses;
    const std::uint8_t count = tracker.press(kField, clock_, {x, 5}, window_state::kDoublePressInterval, shift);
    clock_ += 0.1;
    tracker.pending.push_back(
        {.key = kField, .phase = shift ? window_state::EditPhase::shift_press : window_state::EditPhase::press, .count = count});
    return route(x);
  }
  bool drag(float x) {
    t_.state().input.pointer.presses.pending.push_back({.key = kField, .phase = window_state::EditPhase::drag});
    return route(x);
  }
  Selection selection() { return {app(t_).field.anchor, app(t_).field.caret}; }
  KeyTree& tree() { return t_; }
  // Paint drew the field scrolled left by `points`.
  void scrolled_by(float points) {
    t_.state().text_cx = std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter");
    field_scrolls(t_.state().text_cx.get())->remember(kField, points);
  }
  runtime::Tx tx;

 private:
  bool route(float x) {
    runtime::InputEvent e(runtime::EventKind::field_pointer, kField);
    e.local = {x, 5};
    tx = runtime::Tx();
    return focus::pointer_to_field(t_.state(), e, tx);
  }

  KeyTree t_;
  text::TextCx cx_{{}, "Inter", "Inter"};
  el::Rc<text::ParaLayout> layout_;
  double clock_ = 1.0;
};

TEST(FieldPointer, PressesSelectByTheirCount) {
  const std::string text = "hello world";
  const std::uint32_t w = 6;  // where "world" starts
  struct Case {
    const char* name;
    int presses;
    std::uint32_t at;
    float frac;
    Selection want;
  };
  const std::vector<Case> cases = {
      {"left half places the caret before", 1, 2, 0.25f, {2, 2}},
      {"right half places it after", 1, 2, 0.75f, {3, 3}},
      {"a double press selects the word", 2, w + 1, 0.5f, {w, 11}},
      {"a triple press selects the line", 3, w + 1, 0.5f, {0, 11}},
      {"a fourth press keeps the line", 4, w + 1, 0.5f, {0, 11}},
  };
  for (const Case& c : cases) {
    Field f(text, 0);
    for (int i = 0; i < c.presses; ++i) EXPECT_TRUE(f.press(f.x_in(c.at, c.frac))) << c.name;
    EXPECT_EQ(f.selection(), c.want) << c.name;
    EXPECT_TRUE(f.tx.instant_flag) << c.name;
    EXPECT_EQ(f.tree().state().focused_key, std::optional<std::string>(kField)) << c.name;
  }
}

TEST(FieldPointer, ShiftPressAndDragsExtendFromTheAnchor) {
  {  // the caret at 2, a Shift-press on the left half of the w
    Field f("hello world", 2);
    EXPECT_TRUE(f.press(f.x_in(6, 0.25f), true));
    EXPECT_EQ(f.selection(), Selection(2, 6));
  }
  {  // a double press on the second word, then a drag back into the first: whole words, backward
    Field f("hello world", 0);
    f.press(f.x_in(8, 0.5f));
    f.press(f.x_in(8, 0.5f));
    EXPECT_TRUE(f.drag(f.x_in(1, 0.5f)));
    EXPECT_EQ(f.selection(), Selection(11, 0));
    EXPECT_TRUE(f.tx.instant_flag);
  }
  {  // a character drag forward
    Field f("hello world", 0);
    f.press(f.x_in(1, 0.25f));
    EXPECT_TRUE(f.drag(f.x_in(4, 0.75f)));
    EXPECT_EQ(f.selection(), Selection(1, 5));
  }
}

TEST(FieldPointer, DragsThatChangeNothingOrLostTheirFieldAnswerFalse) {
  {  // a drag that stays within the stored word
    Field f("hello world", 0);
    f.press(f.x_in(7, 0.5f));
    f.press(f.x_in(7, 0.5f));
    const Selection word = f.selection();
    EXPECT_FALSE(f.drag(f.x_in(9, 0.5f)));
    EXPECT_EQ(f.selection(), word);
    EXPECT_FALSE(f.tx.instant_flag);
  }
  {  // a typed key cancels the drags queued before it
    Field f("hello world", 0);
    f.press(f.x_in(1, 0.25f));
    f.tree().state().input.pointer.presses.pending.push_back({.key = kField, .phase = window_state::EditPhase::drag});
    el::Tx key_tx;
    focus::dispatch_key(f.tree().state(), {.key = el::NamedKey::End}, false, key_tx);
    const Selection before = f.selection();
    runtime::InputEvent e(runtime::EventKind::field_pointer, kField);
    e.local = {f.x_in(4, 0.5f), 5};
    runtime::Tx tx;
    EXPECT_FALSE(focus::pointer_to_field(f.tree().state(), e, tx));
    EXPECT_EQ(f.selection(), before);
  }
  {  // a drag in a field that lost the focus
    Field f("hello world", 0);
    f.press(f.x_in(1, 0.25f));
    f.tree().state().focused_key.reset();
    EXPECT_FALSE(f.drag(f.x_in(4, 0.5f)));
    EXPECT_EQ(f.selection(), Selection(1, 1));
  }
  {  // a field without a binding: nothing, and the tracker forgets the press
    Field f("hello world", 0, FieldSetup{.bound = false});
    EXPECT_FALSE(f.press(f.x_in(1, 0.25f)));
    EXPECT_FALSE(f.tree().state().input.pointer.presses.last.has_value());
  }
}

TEST(FieldPointer, ASecureFieldSelectsItsWholeTextByWord) {
  Field f("hunter two", 0, FieldSetup{.secure = true});
  f.press(0.5f);
  f.press(0.5f);
  EXPECT_EQ(f.selection(), Selection(0, 10));
}

// While the field's edit state holds a display override, what it shows is not its
// text: a press focuses it and places nothing, a drag extends nothing.
TEST(FieldPointer, AFieldShowingADisplayOverrideKeepsItsSelection) {
  Field f("hello world", 0);
  f.press(f.x_in(1, 0.25f));
  app(f.tree()).field.display_override = "Listening";
  EXPECT_TRUE(f.press(f.x_in(8, 0.25f)));
  EXPECT_EQ(f.selection(), Selection(1, 1));
  EXPECT_TRUE(f.tx.instant_flag);
  EXPECT_EQ(f.tree().state().focused_key, std::optional<std::string>(kField));
  EXPECT_FALSE(f.drag(f.x_in(10, 0.75f)));
  EXPECT_EQ(f.selection(), Selection(1, 1));
  // Once it is gone, presses place the caret again.
  app(f.tree()).field.display_override.reset();
  EXPECT_TRUE(f.press(f.x_in(8, 0.25f)));
  EXPECT_EQ(f.selection(), Selection(8, 8));
}

// A single-line field drawn scrolled left: a press lands on the character drawn under
// the pointer, and so do the drags that follow it.
TEST(FieldPointer, PressesInAScrolledFieldLandWhereTheTextIsDrawn) {
  const std::string text = "hello world";
  Field f(text, 0);
  const float scroll = f.x_in(6, 0);  // "world" is drawn at the field's left edge
  f.scrolled_by(scroll);
  EXPECT_TRUE(f.press(f.x_in(8, 0.25f) - scroll));
  EXPECT_EQ(f.selection(), Selection(8, 8));
  EXPECT_TRUE(f.drag(f.x_in(10, 0.75f) - scroll));
  EXPECT_EQ(f.selection(), Selection(8, 11));
}

}  // namespace
}  // namespace kelp::fields
