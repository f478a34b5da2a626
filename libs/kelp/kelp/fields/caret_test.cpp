// The caret of the focused text field: its rectangle in window points and
// the runtime's record of it.
#include "kelp/el/el.h"
#include "kelp/el/visual.h"
#include "kelp/fields/caret.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/fields/field_scrolls.h"
#include "kelp/fields/testing/field_tree.h"
#include "kelp/runtime/paint/testing/window.h"
#include "kelp/text/decorations.h"
#include "kelp/text/layout.h"
#include "kelp/text/positions.h"
#include "kelp/text/text_cx.h"

namespace kelp::caret {
namespace {

struct FieldLook {
  el::TextAlign align = el::TextAlign::start;
  bool wrap = false;
  float line_height = 0;     // points; 0: 1.25 x the font size
  float layout_width = 50;   // pixels; the layout has no lines (an empty field)
  bool laid_out = true;
};

// app { field }: the field 200 x 20 points at (10, 40), insets 4 left and 2 top, focused.
keys::testing::KeyTree caret_tree(const FieldLook& look, float scale) {
  keys::testing::KeyTree t;
  const std::uint32_t app = t.add(std::nullopt, "app");
  t.add(app, "field", [&](commit::FlatNode& n) {
    fields::testing::text_field({})(n);
    el::TextBody body;
    body.align = look.align;
    body.wrap = look.wrap ? 1 : 0;
    body.style.line_height = look.line_height;
    n.text = el::Rc<el::TextBody>::make(std::move(body));
    if (look.laid_out) {
      text::ParaLayout layout;
      layout.width = look.layout_width;
      n.text_layout = el::Rc<text::ParaLayout>::make(std::move(layout));
    }
    n.rect = {10, 40, 210, 60};
    n.insets = {.left = 4, .top = 2, .right = 4};
  });
  t.state().scale = scale;
  t.state().focused_key = "app/field";
  return t;
}

TEST(Caret, PlacesTheCaretOfAnEmptyFieldByAlignment) {
  struct Case {
    const char* name;
    FieldLook look;
    float scale;
    std::optional<el::Rect> rect;
  };
  // Content box: 14 to 206 wide (192 points), top at 42.
  const std::vector<Case> cases = {
      {"start alignment starts at the left inset", {}, 1, el::Rect{14, 42, 1.5f, 16.25f}},
      {"centre: a 50-pixel text at scale 2 is 25 points wide", {.align = el::TextAlign::centre}, 2,
       el::Rect{14 + (192 - 25) * 0.5f, 42, 1.5f, 16.25f}},
      {"end alignment ends at the right inset", {.align = el::TextAlign::end}, 1, el::Rect{206 - 50, 42, 1.5f, 16.25f}},
      {"wrapping text ignores the alignment", {.align = el::TextAlign::end, .wrap = true}, 1,
       el::Rect{14, 42, 1.5f, 16.25f}},
      {"a set line height gives the height", {.line_height = 22}, 1, el::Rect{14, 42, 1.5f, 22}},
      {"a field not laid out yet has no caret", {.laid_out = false}, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    keys::testing::KeyTree t = caret_tree(c.look, c.scale);
    EXPECT_EQ(caret_rect(t.state(), t.state().nodes, 1), c.rect);
  }
}

TEST(Caret, OnlyTheFocusedFieldHasACaret) {
  keys::testing::KeyTree t = caret_tree({}, 1);
  EXPECT_EQ(caret_rect(t.state(), t.state().nodes, 0), std::nullopt);
  t.state().focused_key = "app";
  EXPECT_EQ(caret_rect(t.state(), t.state().nodes, 1), std::nullopt);
}

TEST(Caret, ScrolledAncestorsMoveTheCaret) {
  keys::testing::KeyTree t = caret_tree({}, 1);
  commit::scroll_requests::ContainerScroll scrolled;
  scrolled.y.offset = 30;
  scrolled.x.offset = 5;
  const commit::NodeId app = t.state().nodes[0].id;
  t.state().key_state.scroll_state = [&](commit::NodeId id) { return id == app ? &scrolled : nullptr; };
  EXPECT_EQ(caret_rect(t.state(), t.state().nodes, 1), (el::Rect{9, 12, 1.5f, 16.25f}));
}

TEST(Caret, SyncReportsOnlyChanges) {
  keys::testing::KeyTree t = caret_tree({}, 1);
  struct Step {
    const char* name;
    std::function<void(window_state::WindowState&)> change;
    bool changed;
    std::optional<std::string> key;
  };
  const std::vector<Step> steps = {
      {"the first caret is a change", [](window_state::WindowState&) {}, true, "app/field"},
      {"the same caret is none", [](window_state::WindowState&) {}, false, "app/field"},
      {"half a point lower is a change", [](window_state::WindowState& rt) { rt.nodes[1].rect.y0 += 0.5f; }, true,
       "app/field"},
      {"losing the layout clears the caret", [](window_state::WindowState& rt) { rt.nodes[1].text_layout = {}; }, true,
       std::nullopt},
      {"no caret stays no change", [](window_state::WindowState&) {}, false, std::nullopt},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.change(t.state());
    EXPECT_EQ(sync_caret(t.state()), s.changed);
    EXPECT_EQ(t.state().fields.caret.key, s.key);
  }
}

// A single-line field whose text is wider than its box: the caret moves with the text's
// scroll, the one paint remembers moved to keep the caret in view; a multi-line field
// does not scroll.
TEST(Caret, ASingleLineFieldsCaretMovesWithItsTextScroll) {
  const std::string text = "the quick brown fox jumps over the lazy dog, and then some";
  const auto end = static_cast<std::uint32_t>(text.size());
  keys::testing::KeyTree t = caret_tree({}, 1);
  t.state().text_cx = std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter");
  text::TextStyle style;
  style.font_size = 13;
  const el::Rc<text::ParaLayout> layout = text::layout_plain(*t.state().text_cx, text, {}, style, 0, 1, text::unbounded);
  commit::FlatNode& n = t.state().nodes[1];
  n.text_layout = layout;
  const float left = 14, width = 192;  // the content box
  ASSERT_GT(layout->width, width) << "the text must overflow the field";
  auto x = [&](std::uint32_t i) { return text::caret_position(*layout, i).x; };
  auto caret_at = [&](std::uint32_t i, bool single_line) {
    el::EditField& f = n.edit.make_mut();
    f.single_line = single_line ? 1 : 0;
    f.state = el::EditState::from_text(text);
    f.state.anchor = f.state.caret = i;
    return caret_rect(t.state(), t.state().nodes, 1).value().x;
  };
  const std::uint32_t mid = end / 2;
  text::FieldScrolls& scrolls = *fields::field_scrolls(t.state().text_cx.get());

  EXPECT_NEAR(caret_at(end, true), left + width - 2, 1e-3f) << "the margin inside the right edge";
  EXPECT_NEAR(caret_at(end, false), left + x(end), 1e-3f) << "a multi-line field does not scroll";
  scrolls.remember("app/field", x(mid) / 2);
  EXPECT_NEAR(caret_at(mid, true), left + x(mid) - x(mid) / 2, 1e-3f) << "inside the visible part: the kept scroll";
  EXPECT_NEAR(caret_at(2, true), left, 1e-3f) << "before the left edge: scrolled to the caret";
}

// The caret and selection of a secure field, drawn through a runtime frame from
// the retained copy of its state: that copy holds only the mask (the secret
// zero-filled), and its caret stands on the bullet of the character the
// application's caret follows, so the field shows its caret where the user left it.
constexpr el::Color kCaret{0.1f, 0.2f, 0.3f, 1};
constexpr el::Color kSelection{0.2f, 0.6f, 1, 0.25f};

el::EditState secret;  // the application's state of the field
bool single = true;

el::El secret_page(el::StateRef) {
  el::TextStyle style;
  style.size = 16;
  el::El input = el::El::text_input(secret, style).key("secret").size(240, 30);
  if (single) input = std::move(input).single_line();
  el::EditField& f = *input.edit_mut();
  f.text_color = kCaret;
  f.text_color_set = 1;
  f.third_color = kSelection;
  return el::El::column().key("app").size(320, 200).padding(20).child(std::move(input));
}

draw::Vec4 pm(const el::Color& c) {
  const auto v = el::premultiplied_for_target(c, false, 1);
  return {v[0], v[1], v[2], v[3]};
}

std::vector<draw::Instance> rects_of(const runtime::paint::testing::Window& w, const el::Color& c) {
  std::vector<draw::Instance> out;
  for (const draw::Instance& in : w.of_kind(draw::InstanceKind::Rect)) {
    if (in.fill == pm(c)) out.push_back(in);
  }
  return out;
}

std::string bullets(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += "\u2022";
  return s;
}

TEST(SecureCaret, TheCaretAndSelectionOfASecureFieldFollowItsCharactersThroughTheMask) {
  // "a é b c": four characters in five bytes.
  const std::string text = "a\xC3\xA9" "bc";
  struct Case {
    const char* name;
    bool single, revealed;
    std::uint32_t anchor, caret;
    std::string shown;                    // what the copy holds and the field shows
    std::uint32_t shown_caret;            // the caret in it
    std::optional<el::TextRange> band;    // the selection highlighted in it
  } cases[] = {
      {"at the start", true, false, 0, 0, bullets(4), 0, std::nullopt},
      {"after the first character", true, false, 1, 1, bullets(4), 3, std::nullopt},
      {"after the two-byte character", true, false, 3, 3, bullets(4), 6, std::nullopt},
      {"at the end", true, false, 5, 5, bullets(4), 12, std::nullopt},
      {"a forward selection of é b", true, false, 1, 4, bullets(4), 9, el::TextRange{3, 9}},
      {"a backward selection keeps its caret first", true, false, 4, 1, bullets(4), 3, el::TextRange{3, 9}},
      {"multi-line: the fixed mask, every caret at its end", false, false, 1, 1, bullets(12), 36, std::nullopt},
      {"multi-line: a selection highlights the whole mask", false, false, 1, 4, bullets(12), 36,
       el::TextRange{0, 36}},
      {"revealed: the text itself", true, true, 3, 3, text, 3, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    secret = el::EditState::from_text(text);
    secret.secure = true;
    secret.revealed = c.revealed;
    secret.anchor = c.anchor;
    secret.caret = c.caret;
    single = c.single;
    runtime::paint::testing::Window w(secret_page);
    w.frame(0);
    w.rt.focused_key = w.node("secret").key_path;
    w.frame(0.01);

    const commit::FlatNode& field = w.node("secret");
    ASSERT_TRUE(field.edit);
    const el::EditState& copy = field.edit->state;
    EXPECT_EQ(copy.text, c.shown);
    EXPECT_EQ(field.text->text, c.shown);
    if (!c.revealed) {
      EXPECT_EQ(copy.text.find('a'), std::string::npos) << "no byte of the secret is retained";
    }

    // The caret drawn where the layout of the shown text puts that offset.
    const text::ParaLayout& layout = *field.text_layout;
    const float left = field.rect.x0 + field.insets.left;
    const float expected = left + text::caret_position(layout, c.shown_caret).x;
    const std::optional<el::Rect> record = caret_rect(w.rt, w.rt.nodes, w.index("secret"));
    ASSERT_TRUE(record);
    EXPECT_NEAR(record->x, expected, 0.01f);
    const auto carets = rects_of(w, kCaret);
    ASSERT_EQ(carets.size(), 1u);
    EXPECT_NEAR(carets[0].rect.x, expected, 0.5f);

    const auto bands = rects_of(w, kSelection);
    ASSERT_EQ(bands.size(), c.band ? 1u : 0u);
    if (c.band) {
      const text::RangeRect r = text::range_rects(layout, c.band->start, c.band->end).at(0);
      EXPECT_NEAR(bands[0].rect.x, left + r.x0, 0.5f);
      EXPECT_NEAR(bands[0].rect.z, r.x1 - r.x0, 0.01f);
    }
  }
}

// A following stack: a row on top whose height a commit changes, then a row
// holding a focused field. While the top row grows the rows below it slide down
// with its shown extent, and the caret goes with the drawn field.
float g_top_height = 20;
el::EditState g_grown_field = el::EditState::from_text("note");

el::El growing_stack(el::StateRef) {
  el::TextStyle style;
  style.size = 16;
  el::EditField* f = nullptr;
  el::El input = el::El::text_input(g_grown_field, style).key("field").size(240, 30);
  f = input.edit_mut();
  f->text_color = kCaret;
  f->text_color_set = 1;
  el::El list = el::El::column()
                    .key("list")
                    .gap(6)
                    .follow({})
                    .growth({})
                    .child(el::El().key("top").size(240, g_top_height).background({0, 0, 0, 1}))
                    .child(el::El::column().key("row").child(std::move(input)));
  return el::El::column().key("app").size(320, 300).padding(10).child(std::move(list));
}

TEST(Caret, AFieldInARowOfAnAnimatedStackHasItsCaretWhereTheRowIsDrawnWhileTheRowsAboveGrow) {
  g_top_height = 20;
  g_grown_field.anchor = g_grown_field.caret = 2;
  runtime::paint::testing::Window w(growing_stack);
  w.frame(0);
  w.rt.focused_key = w.node("field").key_path;
  for (int i = 0; i < 30; ++i) w.frame(1.0 / 60);
  const auto drawn_caret = [&w] {
    const auto carets = rects_of(w, kCaret);
    EXPECT_EQ(carets.size(), 1u);
    return carets.empty() ? 0.0f : carets[0].rect.y;
  };
  const auto record = [&w] {
    const std::optional<el::Rect> r = caret_rect(w.rt, w.rt.nodes, w.index("field"));
    EXPECT_TRUE(r);
    return r ? r->y : 0.0f;
  };
  const float rest = record();
  const float drawn_at_rest = drawn_caret();  // the caret's own place, set apart from the record's line top

  g_top_height = 120;
  w.commit_next_frame();
  bool between = false;
  for (int i = 0; i < 90; ++i) {
    w.frame(1.0 / 60);
    const float drawn = drawn_caret() - drawn_at_rest;  // how far the drawn caret has moved
    between = between || (drawn > 5 && drawn < 95);
    EXPECT_NEAR(record() - rest, drawn, 0.5f) << "frame " << i;
  }
  EXPECT_TRUE(between) << "the field must be seen sliding for this test to tell";
  EXPECT_NEAR(record(), rest + 100, 0.5f) << "at rest where the layout put it";
}

TEST(CaretDeathTest, ANodePastTheListStops) {
  keys::testing::KeyTree t = caret_tree({}, 1);
  EXPECT_DEATH(caret_rect(t.state(), t.state().nodes, 7), "index out of bounds: the len is 2 but the index is 7");
}

}  // namespace
}  // namespace kelp::caret
