// A rich text field with a pill mark, in a window runtime that commits, routes input and
// paints through its own passes: the pill is drawn as a text's pill is (a tinted box
// around its label), a press inside it leaves the caret at one of its edges, an arrow
// steps over it whole, and Backspace after it takes the whole pill with its label.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/input/queue.h"
#include "kelp/pointer/pointer.h"
#include "kelp/runtime/paint/testing/window.h"
#include "kelp/text/positions.h"

namespace kelp::runtime::paint::field_pills {
namespace {

using draw::Instance;
using draw::InstanceKind;
using draw::Vec4;
using testing::Window;

constexpr el::Color kText{0.1f, 0.2f, 0.3f, 1};
constexpr el::Color kSelection{0.2f, 0.6f, 1, 0.25f};
constexpr std::string_view kWords = "Ask Ann now";  // "Ann" [4, 7) is the pill
constexpr std::uint32_t kPillStart = 4, kPillEnd = 7;

el::EditState pill_field;  // the application's state the field is bound to

el::El pill_page(el::StateRef) {
  el::TextStyle style;
  style.size = 16;
  el::El input = el::El::text_input(pill_field, style)
                     .key("field")
                     .size(240, 30)
                     .bind_edit([](testing::NoState&) -> el::EditState& { return pill_field; });
  el::EditField& f = *input.edit_mut();
  f.text_color = kText;
  f.text_color_set = 1;
  f.third_color = kSelection;  // apart from the pills' alpha of 0.2
  return el::El::column().key("app").size(320, 200).padding(20).background({1, 1, 1, 1}).child(std::move(input));
}

el::EditState with_pill(std::string_view text, std::vector<el::Mark> marks, std::uint32_t caret) {
  el::EditState s = el::EditState::from_text(std::string(text));
  s.rich = true;
  s.marks = std::move(marks);
  s.anchor = s.caret = caret;
  s.after_edit();
  return s;
}

el::Mark pill(std::uint32_t start, std::uint32_t end) { return {el::MarkKind::Pill, {start, end}, "user:7"}; }

// The pill boxes: rects in the default pill tint at alpha 0.2.
std::vector<Vec4> pill_boxes(const Window& w) {
  std::vector<Vec4> out;
  for (const Instance& in : w.of_kind(InstanceKind::Rect)) {
    if (std::abs(in.fill.w - 0.2f) < 1e-6f) out.push_back(in.rect);
  }
  return out;
}

// The glyphs of the field's text in text order (spaces draw none).
std::vector<Vec4> glyphs(const Window& w) {
  std::vector<Vec4> out;
  for (const Instance& in : w.of_kind(InstanceKind::Glyph)) out.push_back(in.rect);
  return out;
}

bool inside(const Vec4& inner, const Vec4& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.z <= outer.x + outer.z &&
         inner.y + inner.w <= outer.y + outer.w;
}

float right(const Vec4& r) { return r.x + r.z; }

// A window point over the field's text at byte `at` (between `at` and the next byte).
el::Point over_byte(const Window& w, std::uint32_t at) {
  const commit::FlatNode& field = w.node("field");
  const text::ParaLayout& layout = *field.text_layout;
  const float a = text::caret_position(layout, at).x, b = text::caret_position(layout, at + 1).x;
  return {field.rect.x0 + field.insets.left + (a + b) * 0.5f, (field.rect.y0 + field.rect.y1) * 0.5f};
}

void focus(Window& w) {
  w.rt.focused_key = w.node("field").key_path;
  w.frame(0.01);
}

void key(Window& w, el::NamedKey k) {
  input::push_window_event(w.rt, el::KeyEvent{.key = k});
  w.frame(0.01);
}

TEST(FieldPills, APillMarkIsDrawnAsATintedBoxAroundItsLabel) {
  struct Case {
    const char* name;
    std::vector<el::Mark> marks;
    std::uint32_t anchor, caret;
    std::optional<std::string> pre_edit;  // composed at the selection through the input method
    std::size_t boxes;
  } cases[] = {
      {"a pill mark", {pill(kPillStart, kPillEnd)}, 0, 0, std::nullopt, 1},
      {"two touching pills stay two", {pill(0, 3), pill(3, 7)}, 0, 0, std::nullopt, 2},
      {"a bold mark is no pill", {{el::MarkKind::Bold, {kPillStart, kPillEnd}, std::nullopt}}, 0, 0, std::nullopt, 0},
      {"a plain field", {}, 0, 0, std::nullopt, 0},
      {"a pre-edit before the pill moves it along", {pill(kPillStart, kPillEnd)}, 0, 0, "xy", 1},
      {"a pre-edit in place of the selected pill hides it", {pill(kPillStart, kPillEnd)}, kPillStart, kPillEnd, "xy", 0},
  };
  for (const Case& c : cases) {
    pill_field = with_pill(kWords, c.marks, c.caret);
    pill_field.anchor = c.anchor;
    Window w(pill_page);
    w.frame(0);
    focus(w);
    if (c.pre_edit) {
      input::push_ime_event(w.rt, input::ImeEvent{.kind = input::ImeKind::preedit, .text = *c.pre_edit, .range = std::nullopt});
      w.frame(0.02);
      ASSERT_EQ(w.node("field").text->text.size(), kWords.size() + 2 - (c.caret - c.anchor)) << c.name;
    }
    const std::vector<Vec4> boxes = pill_boxes(w);
    ASSERT_EQ(boxes.size(), c.boxes) << c.name;
    // A box holds its label's glyphs (shifted by a pre-edit before it) and no glyph beside.
    if (c.boxes == 1) {
      const std::vector<Vec4> g = glyphs(w);  // "Ask", "Ann", "now", after "xy" when composed
      const std::size_t first = c.pre_edit ? 5 : 3;
      ASSERT_EQ(g.size(), first + 6) << c.name;
      for (std::size_t i = first; i < first + 3; ++i) EXPECT_TRUE(inside(g[i], boxes[0])) << c.name << " glyph " << i;
      EXPECT_LE(right(g[first - 1]), boxes[0].x) << c.name;
      EXPECT_LE(right(boxes[0]), g[first + 3].x) << c.name;
    }
  }
}

TEST(FieldPills, APressInsideAPillLeavesTheCaretAtItsNearerEdge) {
  // A press left of a letter's middle places the caret before it, right of it after it.
  struct Case {
    const char* name;
    std::uint32_t letter;  // the byte pressed over
    bool past_middle;
    std::uint32_t caret;
  } cases[] = {
      {"one letter into the pill: its start", kPillStart + 1, false, kPillStart},
      {"two letters into it: its end", kPillStart + 1, true, kPillEnd},
      {"its first letter's left half: its start", kPillStart, false, kPillStart},
      {"beside it the caret stays where pressed", 1, true, 2},
  };
  for (const Case& c : cases) {
    pill_field = with_pill(kWords, {pill(kPillStart, kPillEnd)}, 0);
    Window w(pill_page);
    w.frame(0);
    focus(w);
    el::Point at = over_byte(w, c.letter);
    at.x += c.past_middle ? 1.0f : -1.0f;
    pointer::button(w.rt, at.x, at.y);
    w.frame(0.02);
    pointer::button_release(w.rt, at.x, at.y);
    w.frame(0.03);
    EXPECT_EQ(pill_field.caret, c.caret) << c.name;
    EXPECT_EQ(pill_field.anchor, c.caret) << c.name;
  }
}

TEST(FieldPills, KeysStepOverAPillAndBackspaceTakesItWhole) {
  pill_field = with_pill(kWords, {pill(kPillStart, kPillEnd)}, kPillStart);
  Window w(pill_page);
  w.frame(0);
  focus(w);
  key(w, el::NamedKey::Right);
  EXPECT_EQ(pill_field.caret, kPillEnd) << "one Right steps over the whole pill";
  key(w, el::NamedKey::Left);
  EXPECT_EQ(pill_field.caret, kPillStart) << "one Left steps back over it";
  key(w, el::NamedKey::Right);

  key(w, el::NamedKey::Backspace);
  EXPECT_EQ(pill_field.text, "Ask  now");
  EXPECT_EQ(pill_field.caret, kPillStart);
  EXPECT_TRUE(pill_field.marks.empty());
  EXPECT_TRUE(pill_boxes(w).empty()) << "the drawn field has no pill left";
  EXPECT_EQ(glyphs(w).size(), 6u);
}

}  // namespace
}  // namespace kelp::runtime::paint::field_pills
