// A rich field holding a long document in its scroll container, in a window runtime that
// commits, routes keys and paints: the document is laid out again a paragraph at a time
// (the edited paragraph shaped, the others copied from the layout before), so what a
// typed key leaves on screen must be what a window opened on the edited document draws,
// and a paragraph that grows by a line moves every paragraph after it down by that line.
// A keystroke lays the document out once, at the field's width: a page as wide as the
// window never has its field measured at min-content (a word to a line).
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/input/queue.h"
#include "kelp/runtime/paint/testing/window.h"
#include "kelp/text/positions.h"

namespace kelp::runtime::paint::field_long_text {
namespace {

using draw::Instance;
using draw::InstanceKind;
using testing::Window;

constexpr el::Color kText{0.1f, 0.2f, 0.3f, 1};
constexpr float kLine = 20;  // 1.25 times the font size of 16

el::EditState document;  // the application's state the field is bound to

el::El document_page(el::StateRef) {
  el::TextStyle style;
  style.size = 16;
  el::El input = el::El::text_input(document, style)
                     .key("field")
                     .bind_edit([](testing::NoState&) -> el::EditState& { return document; });
  el::EditField& f = *input.edit_mut();
  f.text_color = kText;
  f.text_color_set = 1;
  return el::El::column().key("app").size(320, 200).padding(10).child(
      el::El::scroll_lines(std::move(input), 3, 8).scroll(el::ScrollKind::Plain));
}

// 80 paragraphs, every third a bullet item, each with a bold word; the caret in paragraph 40.
el::EditState long_document() {
  std::string text;
  std::vector<std::uint32_t> starts;
  for (int i = 0; i < 80; ++i) {
    if (i > 0) text += '\n';
    starts.push_back(static_cast<std::uint32_t>(text.size()));
    text += "paragraph " + std::to_string(i) + " has a bold word";
  }
  el::EditState s = el::EditState::from_text(text);
  s.mode = el::LineMode::Multi;
  s.rich = true;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const std::uint32_t bold = starts[i] + static_cast<std::uint32_t>(text.find("bold", starts[i]) - starts[i]);
    s.marks.push_back({el::MarkKind::Bold, {bold, bold + 4}, std::nullopt});
    if (i % 3 == 0) s.line_kinds[i] = el::block_entry(el::BlockAttr{el::BlockKind::Bullet, 0});
  }
  s.after_edit();
  s.anchor = s.caret = starts[40] + 9;  // after "paragraph"
  return s;
}

void type(Window& w, std::string_view keys) {
  for (const char c : keys) {
    if (c == '\n') {
      input::push_window_event(w.rt, el::KeyEvent{.key = el::NamedKey::Enter, .shift = true});
    } else {
      input::push_window_event(w.rt, el::KeyEvent{.key = el::TextKey{std::string(1, c)}});
    }
    w.frame(0.01);
  }
}

void focus(Window& w) {
  w.frame(0);
  w.rt.focused_key = w.node("field").key_path;
  w.frame(0.01);
}

struct Drawn {
  double scroll = 0;
  float top = 0, bottom = 0;  // the scroll area's edges, window pixels
  std::vector<Instance> glyphs, rects;
};

Drawn drawn(const Window& w) {
  const commit::FlatNode& area = w.node("scroll");
  return {.scroll = w.offset("scroll"),
          .top = area.rect.y0,
          .bottom = area.rect.y1,
          .glyphs = w.of_kind(InstanceKind::Glyph),
          .rects = w.of_kind(InstanceKind::Rect)};
}

void expect_same_instances(const std::vector<Instance>& a, const std::vector<Instance>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Glyphs rasterised in another order sit elsewhere in the atlas: places and colours decide.
    EXPECT_TRUE(a[i].rect == b[i].rect && a[i].fill == b[i].fill && a[i].clip == b[i].clip) << "instance " << i;
  }
}

TEST(FieldLongText, TypingDrawsWhatAFieldOpenedOnTheEditedTextDraws) {
  struct Case {
    const char* name;
    std::string keys;
  } cases[] = {
      {"letters", "xyz"},
      {"a line break and a letter", "\nq"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    document = long_document();
    const std::uint32_t caret = document.caret;
    std::string expected = document.text;
    expected.insert(caret, c.keys);
    Drawn typed;
    {
      Window w(document_page);
      focus(w);
      type(w, c.keys);
      ASSERT_EQ(document.text, expected);
      ASSERT_EQ(document.caret, caret + c.keys.size());
      const commit::FlatNode& field = w.node("field");
      ASSERT_EQ(field.text_layout->text, expected);
      typed = drawn(w);
    }
    // The same document opened with the caret where typing left it; a step of the caret
    // back and forth scrolls it into view as the typing did.
    Window fresh(document_page);
    focus(fresh);
    input::push_window_event(fresh.rt, el::KeyEvent{.key = el::NamedKey::Left});
    fresh.frame(0.01);
    input::push_window_event(fresh.rt, el::KeyEvent{.key = el::NamedKey::Right});
    fresh.frame(0.01);
    const Drawn opened = drawn(fresh);
    EXPECT_EQ(typed.scroll, opened.scroll);
    EXPECT_GT(typed.scroll, 0) << "the caret lies below the field's first screen";
    EXPECT_FALSE(typed.glyphs.empty());
    // Only the lines near the scroll area's viewport have glyphs: the painter's margin of
    // two lines and the line it reaches into beyond its edges, none of the other screens.
    for (const Instance& g : typed.glyphs) {
      EXPECT_GT(g.rect.y + g.rect.w, typed.top - 3 * kLine) << g.rect.y;
      EXPECT_LT(g.rect.y, typed.bottom + 3 * kLine) << g.rect.y;
    }
    expect_same_instances(typed.glyphs, opened.glyphs);
    expect_same_instances(typed.rects, opened.rects);  // caret, markers, mark fills
  }
}

TEST(FieldLongText, AParagraphThatGrowsByALineMovesTheOnesAfterIt) {
  document = long_document();
  Window w(document_page);
  focus(w);
  const base::Rc<text::TextLayout> before = w.node("field").text_layout;
  const std::uint32_t caret = document.caret;
  const std::size_t edited = text::caret_position(*before, caret).line;
  // Enough letters to wrap paragraph 40 onto one more line, none to reach a third.
  std::string keys(12, 'w');
  type(w, keys);
  const base::Rc<text::TextLayout> after = w.node("field").text_layout;
  ASSERT_EQ(after->line_count(), before->line_count() + 1);
  const float line = after->line(edited + 1).top - after->line(edited).top;
  EXPECT_GT(line, 0);
  EXPECT_EQ(after->line(edited + 1).text_start - after->line(edited).text_start, after->line(edited).text_end -
                                                                                     after->line(edited).text_start);
  for (std::size_t i = edited + 1; i < before->line_count(); ++i) {
    const text::Line was = before->line(i), now = after->line(i + 1);
    ASSERT_EQ(now.text_start, was.text_start + keys.size()) << "line " << i;
    EXPECT_EQ(now.top, was.top + line) << "line " << i;
    EXPECT_EQ(now.indent, was.indent) << "line " << i;
    EXPECT_EQ(now.advance, was.advance) << "line " << i;
  }
  for (std::size_t i = 0; i < edited; ++i) EXPECT_EQ(after->line(i).top, before->line(i).top);
}

// Down moves the caret to the next line as the field shows it, near the caret's column:
// through the field's own layout when the application's text is what the field shows,
// and through a layout of the application's text when that changed since the frame.
TEST(FieldLongText, DownKeepsTheColumnOnTheLinesTheFieldShows) {
  struct Case {
    const char* name;
    std::optional<std::string> changed;  // the text the application sets before the key
  } cases[] = {
      {"the text the field shows", std::nullopt},
      {"a text changed since the frame", "a " + std::string(120, 'b') + " c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string words;
    for (int i = 0; i < 60; ++i) words += "word ";
    document = el::EditState::from_text(words);
    document.mode = el::LineMode::Multi;
    document.anchor = document.caret = 2;
    Window w(document_page);
    focus(w);
    ASSERT_GT(w.node("field").text_layout->line_count(), 2u) << "the paragraph wraps";
    if (c.changed) {
      document.reset_text(*c.changed + " " + words);
      document.anchor = document.caret = 0;
    }
    const std::uint32_t from = document.caret;
    input::push_window_event(w.rt, el::KeyEvent{.key = el::NamedKey::Down});
    w.frame(0.01);
    const text::TextLayout& shown = *w.node("field").text_layout;
    ASSERT_EQ(shown.text, document.text);
    const text::CaretPosition before = text::caret_position(shown, from);
    const text::CaretPosition after = text::caret_position(shown, document.caret);
    EXPECT_EQ(after.line, before.line + 1);
    EXPECT_NEAR(after.x, before.x, 16);
  }
}

TEST(FieldLongText, AKeystrokeLaysTheDocumentOutOnceAtTheFieldsWidth) {
  document = long_document();
  Window w(document_page);
  focus(w);
  const text::TextCx& cx = *w.rt.text_cx;
  for (const char* key : {"a", "b", "\n"}) {
    SCOPED_TRACE(key);
    const std::uint32_t layouts = cx.full_layouts, rewraps = cx.rewraps;
    type(w, key);
    EXPECT_EQ(cx.full_layouts, layouts + 1);
    EXPECT_EQ(cx.rewraps, rewraps);
    const commit::FlatNode& field = w.node("field");
    EXPECT_EQ(field.text_layout->text, document.text);
    EXPECT_EQ(field.rect.x1 - field.rect.x0, 300);  // the page's 320 less its padding
    // Every paragraph fits the field's width on one line.
    EXPECT_EQ(field.text_layout->line_count(), std::ranges::count(document.text, '\n') + 1);
  }
}

// A typed character reads none of the field's lines (only the caret keys do): after the
// application changed its text, the keystroke's one layout is its commit's, and none is
// made for the key before it.
TEST(FieldLongText, ATypedCharacterLaysOutNothingBeforeItsCommit) {
  document = long_document();
  Window w(document_page);
  focus(w);
  const text::TextCx& cx = *w.rt.text_cx;
  document.reset_text("changed " + document.text);
  document.anchor = document.caret = 0;
  const std::uint32_t layouts = cx.full_layouts;
  type(w, "a");
  EXPECT_EQ(cx.full_layouts, layouts + 1);
  EXPECT_EQ(w.node("field").text_layout->text, document.text);
  EXPECT_TRUE(document.text.starts_with("achanged "));
}

}  // namespace
}  // namespace kelp::runtime::paint::field_long_text
