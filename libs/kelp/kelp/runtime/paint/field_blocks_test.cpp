// The paragraph blocks of a rich text field, in a window runtime that commits and paints
// through its own passes: list items, quotes and code lines are indented by their block,
// a list item gets its marker (a line that continues the item above gets none), a quote
// its bar and a code line its band, in the field's colours.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/input/queue.h"
#include "kelp/runtime/paint/testing/window.h"

namespace kelp::runtime::paint::field_blocks {
namespace {

using draw::Instance;
using draw::InstanceKind;
using draw::Vec4;
using el::BlockKind;
using testing::Window;

constexpr std::string_view kLines = "one\ntwo\nsix";  // nine glyphs, three to a line
const el::FieldPaint kPaint;                        // the field's default colours

el::EditState blocks_field;

el::El blocks_page(el::StateRef) {
  el::TextStyle style;
  style.size = 16;
  el::El input = el::El::text_input(blocks_field, style)
                     .key("field")
                     .size(240, 100)
                     .bind_edit([](testing::NoState&) -> el::EditState& { return blocks_field; });
  return el::El::column().key("app").size(320, 200).padding(20).background({1, 1, 1, 1}).child(std::move(input));
}

Vec4 pm(const el::Color& c) {
  const auto v = el::premultiplied_for_target(c, false, 1);
  return {v[0], v[1], v[2], v[3]};
}

std::size_t rects_filled(const Window& w, const Vec4& fill) {
  std::size_t n = 0;
  for (const Instance& in : w.of_kind(InstanceKind::Rect)) n += in.fill == fill ? 1 : 0;
  return n;
}

// List markers: the dots drawn in the marker colour, the text colour at alpha 0.68.
std::size_t dots(const Window& w) {
  std::size_t n = 0;
  for (const Instance& in : w.of_kind(InstanceKind::Rect)) n += std::abs(in.fill.w - 0.68f) < 1e-3f ? 1 : 0;
  return n;
}

TEST(FieldBlocks, ListItemsQuotesAndCodeLinesAreIndentedAndMarked) {
  const el::BlockAttr p{}, bullet{BlockKind::Bullet, 0}, quote{BlockKind::Quote, 0}, code{BlockKind::Code, 0};
  struct Case {
    const char* name;
    std::vector<el::BlockAttr> blocks;  // one per line
    std::vector<std::uint32_t> soft_breaks;
    std::size_t dots;
    std::size_t quote_bars, code_bands;
    std::vector<bool> indented;
  } cases[] = {
      {"plain lines", {p, p, p}, {}, 0, 0, 0, {false, false, false}},
      {"two bullet items", {bullet, p, bullet}, {}, 2, 0, 0, {true, false, true}},
      {"a soft break continues the item above", {bullet, bullet, p}, {1}, 1, 0, 0, {true, true, false}},
      {"a quote line", {quote, p, p}, {}, 0, 1, 0, {true, false, false}},
      {"a code line", {p, code, p}, {}, 0, 0, 1, {false, true, false}},
  };
  for (const Case& c : cases) {
    blocks_field = el::EditState::from_text(std::string(kLines));
    blocks_field.rich = true;
    blocks_field.line_kinds.clear();
    for (const el::BlockAttr& b : c.blocks) blocks_field.line_kinds.push_back(el::block_entry(b));
    blocks_field.soft_breaks = c.soft_breaks;
    blocks_field.after_edit();
    Window w(blocks_page);
    w.frame(0);

    EXPECT_EQ(dots(w), c.dots) << c.name;
    EXPECT_EQ(rects_filled(w, pm(kPaint.colors[3])), c.quote_bars) << c.name;
    EXPECT_EQ(rects_filled(w, pm(kPaint.colors[1])), c.code_bands) << c.name;
    const std::vector<Instance> glyphs = w.of_kind(InstanceKind::Glyph);
    ASSERT_EQ(glyphs.size(), 9u) << c.name;
    const commit::FlatNode& field = w.node("field");
    const float origin = field.rect.x0 + field.insets.left;
    for (std::size_t line = 0; line < 3; ++line) {
      const float indent = glyphs[line * 3].rect.x - origin;
      if (c.indented[line]) EXPECT_GT(indent, 5.0f) << c.name << " line " << line;
      else EXPECT_LT(indent, 3.0f) << c.name << " line " << line;
    }
  }
}

// A pre-edit in place of a selection over two lines takes the line break between them:
// the soft break of the line after keeps to that line, which continues its item.
TEST(FieldBlocks, APreEditOverTwoLinesKeepsTheSoftBreakOnItsLine) {
  const el::BlockAttr bullet{BlockKind::Bullet, 0};
  blocks_field = el::EditState::from_text(std::string(kLines));
  blocks_field.rich = true;
  blocks_field.line_kinds = {el::block_entry(bullet), el::block_entry(bullet), el::block_entry(bullet)};
  blocks_field.soft_breaks = {2};
  blocks_field.after_edit();
  Window w(blocks_page);
  w.frame(0);
  EXPECT_EQ(dots(w), 2u) << "the third line continues the second item";
  // "one|two" selected, then composed over: "onexy" and "six" are shown.
  blocks_field.anchor = 3;
  blocks_field.caret = 7;
  w.commit_next_frame();
  w.frame(0.01);
  w.rt.focused_key = w.node("field").key_path;
  w.frame(0.01);
  input::push_ime_event(w.rt, input::ImeEvent{.kind = input::ImeKind::preedit, .text = "xy", .range = std::nullopt});
  w.frame(0.01);
  ASSERT_EQ(w.node("field").text->text, "onexy\nsix");
  EXPECT_EQ(dots(w), 1u) << "the shown second line still continues the item above";
}

}  // namespace
}  // namespace kelp::runtime::paint::field_blocks
