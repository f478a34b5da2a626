// A text input painted through the window's paint pass: its edit record reaches text
// painting with the runtime's focus, so a focused field shows its own selection in the
// field's selection colour and its caret in its text colour, an unfocused one neither,
// an empty one its placeholder, and a hidden secure one the bullets it selected.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "kelp/el/el.h"
#include "kelp/el/visual.h"
#include "kelp/fields/caret.h"
#include "kelp/fields/field_scrolls.h"
#include "kelp/runtime/paint/testing/window.h"
#include "kelp/text/decorations.h"
#include "kelp/text/positions.h"

namespace kelp::runtime::paint {
namespace {

using draw::Instance;
using draw::InstanceKind;
using draw::Vec4;
using testing::Window;

constexpr el::Color kText{0.1f, 0.2f, 0.3f, 1};
constexpr el::Color kSelection{0.2f, 0.6f, 1, 0.25f};
constexpr el::Color kPlaceholder{0.5f, 0.5f, 0.5f, 0.5f};

el::EditState field_state;  // what the view builds its input from
bool single_line = false;

el::El field_page(el::StateRef) {
  el::TextStyle style;
  style.size = 16;
  el::El input = el::El::text_input(field_state, style).key("field").size(240, 30);
  if (single_line) input = std::move(input).single_line();
  el::EditField& f = *input.edit_mut();
  f.placeholder = "Type here";
  f.placeholder_color = kPlaceholder;
  f.placeholder_color_set = 1;
  f.text_color = kText;
  f.text_color_set = 1;
  f.third_color = kSelection;
  return el::El::column().key("app").size(320, 200).padding(20).child(std::move(input));
}

Vec4 pm(const el::Color& c) {
  const auto v = el::premultiplied_for_target(c, false, 1);
  return {v[0], v[1], v[2], v[3]};
}

std::vector<Instance> coloured(const Window& w, InstanceKind kind, const el::Color& c) {
  std::vector<Instance> out;
  for (const Instance& in : w.of_kind(kind)) {
    if (in.fill == pm(c)) out.push_back(in);
  }
  return out;
}

TEST(FieldPaint, TheEditRecordReachesTextPaintingWithTheRuntimesFocus) {
  struct Case {
    const char* name;
    const char* text;
    bool single;
    bool secure;
    bool focused;
    std::uint32_t anchor, caret;
    std::size_t bands;          // selection bands
    std::uint32_t band_start, band_end;  // in the displayed text
    std::size_t placeholder_glyphs;
    bool caret_shown;
  } cases[] = {
      {"focused, selected", "hello world", false, false, true, 0, 5, 1, 0, 5, 0, true},
      {"focused, backward", "hello world", true, false, true, 11, 6, 1, 6, 11, 0, true},
      {"not focused", "hello world", false, false, false, 0, 5, 0, 0, 0, 0, false},
      {"empty, not focused", "", false, false, false, 0, 0, 0, 0, 0, 8, false},
      {"secure single line: its bullets", "s\xC3\xA9" "cret", true, true, true, 1, 3, 1, 3, 6, 0, true},
      {"secure multi-line: the whole mask", "s\xC3\xA9" "cret", false, true, true, 1, 3, 1, 0, 36, 0, true},
  };
  for (const Case& c : cases) {
    field_state = el::EditState::from_text(c.text);
    field_state.secure = c.secure ? 1 : 0;
    single_line = c.single;
    field_state.anchor = c.anchor;
    field_state.caret = c.caret;
    Window w(field_page);
    w.frame(0);
    if (c.focused) {
      w.rt.focused_key = w.node("field").key_path;
      w.frame(0.01);
    }
    const commit::FlatNode& field = w.node("field");
    ASSERT_TRUE(field.edit) << c.name;

    const auto bands = coloured(w, InstanceKind::Rect, kSelection);
    ASSERT_EQ(bands.size(), c.bands) << c.name;
    if (c.bands) {
      const text::RangeRect r = text::range_rects(*field.text_layout, c.band_start, c.band_end).at(0);
      EXPECT_NEAR(bands[0].rect.z, r.x1 - r.x0, 0.01f) << c.name;
      EXPECT_NEAR(bands[0].rect.w, r.y1 - r.y0, 0.01f) << c.name;
    }
    EXPECT_EQ(coloured(w, InstanceKind::Glyph, kPlaceholder).size(), c.placeholder_glyphs) << c.name;
    EXPECT_EQ(coloured(w, InstanceKind::Rect, kText).size(), c.caret_shown ? 1u : 0u) << c.name;
  }
}

// A focused single-line field whose text is wider than its box scrolls the text so the
// caret stays in view: the glyphs move left and are cut at the box, the caret sits the
// margin inside the right edge, and the caret record and the remembered scroll agree
// with the drawing. A caret moved home scrolls back; losing the focus forgets the scroll.
TEST(FieldPaint, ASingleLineFieldScrollsItsTextToKeepTheCaretInView) {
  const std::string text = "a single line of text that is far wider than the field showing it";
  const auto end = static_cast<std::uint32_t>(text.size());
  field_state = el::EditState::from_text(text);
  field_state.anchor = field_state.caret = end;
  single_line = true;
  Window w(field_page);
  w.frame(0);
  const std::string key = w.node("field").key_path;
  w.rt.focused_key = key;
  w.frame(0.01);

  const commit::FlatNode& field = w.node("field");
  const text::ParaLayout& layout = *field.text_layout;
  const float left = field.rect.x0 + field.insets.left, right = field.rect.x1 - field.insets.right;
  ASSERT_GT(layout.width, right - left) << "the text must overflow the field";
  const float margin = 2;  // 1.5 points rounded, at scale 1
  const float scroll = text::caret_position(layout, end).x - (right - left) + margin;
  EXPECT_NEAR(fields::stored_scroll(w.rt.text_cx.get(), key), scroll, 0.01f);

  const auto carets = coloured(w, InstanceKind::Rect, kText);
  ASSERT_EQ(carets.size(), 1u);
  EXPECT_NEAR(carets[0].rect.x, right - margin, 0.5f);
  const std::optional<el::Rect> record = caret::caret_rect(w.rt, w.rt.nodes, w.index("field"));
  ASSERT_TRUE(record);
  EXPECT_NEAR(record->x, right - margin, 0.01f);

  // The left and right ends of the glyphs as drawn (the field's are the only glyphs of the
  // field_page), each glyph cut at the field's box.
  struct Ends {
    float left = std::numeric_limits<float>::infinity(), right = -std::numeric_limits<float>::infinity();
  };
  auto drawn = [&] {
    Ends e;
    const auto glyphs = w.of_kind(InstanceKind::Glyph);
    EXPECT_FALSE(glyphs.empty());
    for (const Instance& g : glyphs) {
      EXPECT_GE(g.clip.x, left);
      EXPECT_LE(g.clip.z, right);
      e.left = std::min(e.left, g.rect.x);
      e.right = std::max(e.right, g.rect.x + g.rect.z);
    }
    return e;
  };
  // Scrolled: the text ends at the caret, the margin inside the right edge.
  EXPECT_NEAR(drawn().right, right - margin, 2.0f);

  // The caret moved home: the text scrolls back to its start and runs out of the box.
  field_state.anchor = field_state.caret = 0;
  w.commit_next_frame();
  w.frame(0.01);
  w.frame(0.01);
  EXPECT_EQ(fields::stored_scroll(w.rt.text_cx.get(), key), 0.0f);
  const Ends home = drawn();
  EXPECT_NEAR(home.left, left, 2.0f);
  EXPECT_GE(home.right, right - 1);

  // Scrolled again, then the focus goes: the field forgets its scroll.
  field_state.anchor = field_state.caret = end;
  w.commit_next_frame();
  w.frame(0.01);
  w.frame(0.01);
  EXPECT_GT(fields::stored_scroll(w.rt.text_cx.get(), key), 0.0f);
  w.rt.focused_key.reset();
  w.frame(0.01);
  EXPECT_EQ(fields::stored_scroll(w.rt.text_cx.get(), key), 0.0f);
}

// vp (320 x 100) > head (sticks to the top; holds the field, 240 x 30) and ten
// rows of 50 below it.
el::El stuck_field_page(el::StateRef) {
  el::TextStyle style;
  style.size = 16;
  el::El input = el::El::text_input(field_state, style).key("field").size(240, 30);
  input.edit_mut()->text_color = kText;
  input.edit_mut()->text_color_set = 1;
  el::El head = el::El::column().key("head").size(320, 40).child(std::move(input));
  head.visual_mut().sticky = el::Rc<el::StickySpec>::make(el::StickySpec{.edge = el::StickyEdge::Top});
  el::El vp = el::El::column().key("vp").size(320, 100).scroll(el::ScrollKind::Plain).child(std::move(head));
  for (int i = 0; i < 10; ++i) vp = std::move(vp).child(el::El().key("r" + std::to_string(i)).size(320, 50));
  return el::El::column().key("app").child(std::move(vp));
}

// The caret rectangle of a field in a header stuck at the top of its scrolled
// container moves with the caret as drawn, not where the scroll alone takes the
// field's layout box: it keeps the place it has to the drawn caret at rest.
TEST(FieldPaint, TheCaretOfAFieldInAStuckHeaderMovesWithTheDrawnCaret) {
  field_state = el::EditState::from_text("note");
  field_state.anchor = field_state.caret = 2;
  single_line = false;
  std::optional<el::Point> at_rest;  // the rectangle's place less the drawn caret's, nothing stuck
  for (const double offset : {0.0, 30.0, 200.0}) {
    SCOPED_TRACE(offset);
    Window w(stuck_field_page);
    w.frame(0);
    w.rt.focused_key = w.node("field").key_path;
    w.driver.state.scroll_states.at(w.node("vp").id).y.offset = offset;
    w.frame(0.01);
    w.frame(0.01);
    ASSERT_EQ(w.offset("vp"), offset);
    const auto carets = coloured(w, InstanceKind::Rect, kText);
    ASSERT_EQ(carets.size(), 1u);
    // The rectangle that revealing the caret scrolls into view.
    const std::optional<el::Rect> record = caret::caret_rect(w.rt, w.rt.nodes, w.index("field"));
    ASSERT_TRUE(record);
    const el::Point gap{.x = record->x - carets[0].rect.x, .y = record->y - carets[0].rect.y};
    if (!at_rest) {
      at_rest = gap;
      continue;
    }
    EXPECT_NEAR(gap.x, at_rest->x, 0.01f);
    EXPECT_NEAR(gap.y, at_rest->y, 0.01f);
    // Stuck, the caret stays inside the container's view.
    EXPECT_GE(record->y, w.node("vp").rect.y0);
  }
}

}  // namespace
}  // namespace kelp::runtime::paint
