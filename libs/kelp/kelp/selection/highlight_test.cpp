#include "kelp/selection/highlight.h"

#include <gtest/gtest.h>

#include "kelp/paint/content.h"
#include "kelp/paint/text_content.h"
#include "kelp/text/decorations.h"
#include "kelp/text/layout.h"
#include "kelp/text/text_cx.h"

namespace kelp::selection {
namespace {

// The highlight of "there" in "Hello there" lies behind its glyphs and clear
// of the glyphs of "Hello", at device scales 1 and 2.
TEST(SelectionHighlight, CoversTheSelectedGlyphsOnly) {
  text::TextCx cx({}, "Inter", "Inter");
  for (const float scale : {1.0f, 2.0f}) {
    text::TextStyle style;
    style.font_size = 16;
    paint::TextContent t{.layout = text::layout_plain(cx, "Hello there", {}, style, 0, scale, text::unbounded),
                         .color = {1, 1, 1, 1},
                         .style = style};
    t.selected = std::pair<std::uint32_t, std::uint32_t>(6, 11);
    t.selection_color = {0, 0, 1, 0.5f};
    std::vector<draw::Instance> out;
    paint::ContentFrame frame{.instances = &out, .device_scale = scale, .text = &cx};
    paint::ContentParams p;
    p.content_box = {4 * scale, 4 * scale, 200 * scale, 40 * scale};
    p.sizing_box = p.content_box;
    std::uint32_t glyph_count = 0;
    paint::content(frame, paint::ContentNode{.text = &t}, p, glyph_count);
    ASSERT_EQ(glyph_count, 10u);
    ASSERT_EQ(out.size(), 11u) << "one highlight and ten glyphs";
    const draw::Vec4 h = out[0].rect;  // painted first, below the glyphs
    EXPECT_EQ(out[0].params.y, 0.0f);
    EXPECT_FLOAT_EQ(out[0].radii.x, 2.0f * scale);
    const float tolerance = 0.5f * scale;
    for (std::size_t g = 1; g < out.size(); ++g) {
      const draw::Vec4& r = out[g].rect;
      if (g <= 5) {
        EXPECT_LE(r.x + r.z, h.x + tolerance) << "glyph " << g << " of Hello at scale " << scale;
      } else {
        EXPECT_GE(r.x, h.x - tolerance) << "glyph " << g << " at scale " << scale;
        EXPECT_LE(r.x + r.z, h.x + h.z + tolerance) << "glyph " << g << " at scale " << scale;
        EXPECT_GE(r.y, h.y - tolerance);
        EXPECT_LE(r.y + r.w, h.y + h.w + tolerance);
      }
    }
  }
}

// Two pieces of one line close enough join into one band; far apart they stay two.
TEST(SelectionHighlight, JoinsNearPiecesOfOneLine) {
  struct Case {
    float gap;
    std::size_t bands;
  };
  for (const Case c : {Case{30.0f, 1}, Case{50.0f, 2}, Case{-1.0f, 1}, Case{-2.0f, 2}}) {
    text::TextCx cx({}, "Inter", "Inter");
    text::TextStyle style;
    style.font_size = 16;
    const auto layout = text::layout_plain(cx, "ab", {}, style, 0, 1.0f, text::unbounded);
    const HighlightStyle hs{.colour = {0, 0, 1, 0.5f}};
    std::vector<draw::Instance> out;
    paint_selection(out, *layout, 0, 2, 0, 0, hs);
    ASSERT_EQ(out.size(), 1u);
    const float right = out[0].rect.x + out[0].rect.z;
    paint_selection(out, *layout, 0, 2, right + c.gap, 0, hs);
    EXPECT_EQ(out.size(), c.bands) << "gap " << c.gap;
  }
}


// Marked ranges get one band per line piece, placed from the origin by the
// text scale with corners of 2 points of the text, and never join a neighbour.
TEST(MarkHighlight, OneBandPerLinePieceNeverJoined) {
  text::TextCx cx({}, "Inter", "Inter");
  text::TextStyle style;
  style.font_size = 16;
  const auto layout = text::layout_plain(cx, "one two three four", {}, style, 1, 1.0f, 60.0f);
  const std::vector<text::RangeRect> lines = text::range_rects(*layout, 4, 13);  // "two three"
  ASSERT_GE(lines.size(), 2u) << "the range wraps";
  const HighlightStyle hs{.colour = {1, 0.5f, 0, 0.5f}, .text_scale = 1.5f, .device_scale = 2, .clip = {0, 0, 90, 80}};
  std::vector<draw::Instance> out;
  paint_marks(out, *layout, 4, 13, 10, 20, hs);
  ASSERT_EQ(out.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const text::RangeRect& b = lines[i];
    EXPECT_EQ(out[i].rect, (draw::Vec4{10 + b.x0 * 1.5f, 20 + b.y0 * 1.5f, (b.x1 - b.x0) * 1.5f,
                                         (b.y1 - b.y0) * 1.5f}))
        << "line " << i;
    EXPECT_EQ(out[i].radii, (draw::Vec4{6, 6, 6, 6}));
    EXPECT_EQ(out[i].fill, hs.colour);
    EXPECT_EQ(out[i].border, (draw::Vec4{}));
    EXPECT_EQ(out[i].params, (draw::Vec4{0, 0, 0, 1}));
    EXPECT_EQ(out[i].clip, hs.clip);
  }
  // Touching pieces of one line: the selection joins them, marks keep both.
  const auto ab = text::layout_plain(cx, "ab", {}, style, 0, 1.0f, text::unbounded);
  const HighlightStyle plain{.colour = {0, 0, 1, 0.5f}};
  for (const bool marks : {false, true}) {
    std::vector<draw::Instance> two;
    auto paint = marks ? paint_marks : paint_selection;
    paint(two, *ab, 0, 2, 0, 0, plain);
    paint(two, *ab, 0, 2, two[0].rect.x + two[0].rect.z, 0, plain);
    EXPECT_EQ(two.size(), marks ? 2u : 1u) << (marks ? "marks" : "selection");
  }
}

}  // namespace
}  // namespace kelp::selection
