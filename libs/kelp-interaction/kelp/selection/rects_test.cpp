#include "kelp/selection/rects.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kelp/selection/testing/doc.h"
#include "kelp/text/layout.h"
#include "kelp/text/text_cx.h"

namespace kelp::selection {
namespace {

// Rectangles of ranges of "Hello world" in a box 290 points wide at x = 10:
// start-aligned from the box's left, centred by half the free width, cut at
// the text's end, and nothing for a range starting at or past it.
TEST(SelectionRects, RangesOfOneText) {
  text::TextCx cx({}, "Inter", "Inter");
  text::TextStyle style;
  style.font_size = 16;
  struct Case {
    el::TextAlign align;
    std::uint64_t start, end;
    bool some;
  };
  const Case cases[] = {{el::TextAlign::start, 0, 11, true},
                        {el::TextAlign::centre, 0, 11, true},
                        {el::TextAlign::start, 0, 99, true},
                        {el::TextAlign::start, 11, 20, false},
                        {el::TextAlign::start, 4, 4, false}};
  for (const Case& c : cases) {
    testing::Nodes n({{.key = "t", .text = "Hello world", .rect = {10, 10, 300, 30}}});
    n.nodes[0].text.make_mut().align = c.align;
    n.nodes[0].text_layout = text::layout_plain(cx, "Hello world", {}, style, 0, 1.0f, text::unbounded);
    const float width = n.nodes[0].text_layout->width;
    std::vector<el::Rect> out;
    range_rects(n.view(), 0, c.start, c.end, out);
    ASSERT_EQ(out.size(), c.some ? 1u : 0u);
    if (!c.some) continue;
    const float left = c.align == el::TextAlign::centre ? 10 + (290 - std::ceil(width)) * 0.5f : 10;
    EXPECT_FLOAT_EQ(out[0].x, left);
    EXPECT_NEAR(out[0].width, width, 0.01f);
    EXPECT_GE(out[0].y, 10.0f);
  }
}

}  // namespace
}  // namespace kelp::selection
