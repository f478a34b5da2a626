// Decoration boxes over real layouts.
#include "kelp/text/decorations.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kelp/text/icon.h"
#include "kelp/text/layout.h"
#include "kelp/text/testing/crafted.h"

namespace kelp::text {
namespace {

class Decorations : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { cx_ = new TextCx({}, "Inter", "Inter"); }
  static void TearDownTestSuite() {
    delete cx_;
    cx_ = nullptr;
  }
  base::Rc<TextLayout> lay(std::string_view text, std::span<const TextSpan> spans = {},
                                        float width = unbounded, std::span<const InlineObject> objects = {},
                                        float size = 14, float scale = 1) {
    style_.font_size = size;
    LayoutRequest r;
    r.text = text;
    r.spans = spans;
    r.style = &style_;
    r.max_width = width;
    r.wrap = width < unbounded ? 1 : 0;
    r.inline_objects = objects;
    r.scale = scale;
    return layout(*cx_, r);
  }
  static TextCx* cx_;
  TextStyle style_;
};
TextCx* Decorations::cx_ = nullptr;

// The strike-out line over four "a" glyphs (1200 units wide) of the crafted
// fonts, whose em is 2048 units and ascent 1900, worked out by hand: the font's
// own strike-out position and size when it has them, else 0.32 of the ascent
// and the minimum thickness of 1 pixel.
TEST(StrikeThrough, PlacedByTheFontOrItsAscent) {
  struct Case {
    const char* file;
    const char* family;
    float size;
    float above_baseline, thickness, width;
  };
  const Case cases[] = {
      {"strike.ttf", "Strike Test", 16, 8, 1, 37.5f},  // 1024 / 2048 x 16; 128 / 2048 x 16; 4 x 1200 / 2048 x 16
      {"strike.ttf", "Strike Test", 32, 16, 2, 75},
      {"trak.ttf", "Trak Test", 64, 19, 1, 150},       // 0.32 x 1900 / 2048 x 64
  };
  for (const Case& c : cases) {
    TextCx cx({testdata::crafted(c.file)}, c.family, c.family);
    TextStyle style;
    style.font_size = c.size;
    const auto l = layout_plain(cx, "aaaa", {}, style, 0, 1, unbounded);
    std::vector<DecorationBox> boxes;
    const std::vector<StrikeRange> strikes = {{2, 2, 0, {}}, {0, 4, 0, {}}};  // the empty range draws nothing
    decorations(1, *l, {}, strikes, {1, 0, 0, 1}, {10, 20}, boxes);
    ASSERT_EQ(boxes.size(), 1u) << c.file;
    EXPECT_EQ(boxes[0].y, std::round(l->lines[0].baseline + 20 - c.above_baseline)) << c.file << " " << c.size;
    EXPECT_EQ(boxes[0].height, c.thickness) << c.file << " " << c.size;
    EXPECT_EQ(boxes[0].x, 10);
    EXPECT_FLOAT_EQ(boxes[0].width, c.width) << c.file << " " << c.size;
    EXPECT_EQ(boxes[0].fill, (Color{1, 0, 0, 1}));
  }
}

TEST_F(Decorations, SpanBackgroundsMergeUnlessBordersDiffer) {
  TextSpan a, b;
  a.start = 0;
  a.end = 5;
  b.start = 5;
  b.end = 10;
  a.background = b.background = Color{0, 0, 1, 1};
  a.weight = 400;
  b.weight = 401;  // different runs, same background
  std::vector<TextSpan> spans = {a, b};
  auto l = lay("abcdefghij", spans);
  std::vector<DecorationBox> boxes;
  span_backgrounds(1, *l, spans, {}, {0, 0}, boxes);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].last_index, 9u);
  boxes.clear();
  std::vector<RingRange> rings = {{{0, 0, 0, 1}, 0, 5, 1}, {{0, 0, 0, 1}, 5, 10, 2}};
  span_backgrounds(1, *l, spans, rings, {0, 0}, boxes);
  EXPECT_EQ(boxes.size(), 2u);
}

// Six "a" glyphs of the crafted strike-out font at 16 px, 9.375 px each, in two
// runs: the inner run ends at 28.125 and its underline at the nearest pixel,
// 28; the last run ends at 56.25 and its underline reaches the next whole
// pixel, 57. The origin's 0.3 px rounds away.
TEST(Underline, EndsOnTheNextPixelForTheLastRun) {
  TextCx cx({testdata::crafted("strike.ttf")}, "Strike Test", "Strike Test");
  TextSpan a, b;
  a.start = 0;
  a.end = 3;
  b.start = 3;
  b.end = 6;
  a.underline = b.underline = Color{0, 0, 0, 1};
  a.weight = 700;  // a run of its own
  const std::vector<TextSpan> spans = {a, b};
  TextStyle style;
  style.font_size = 16;
  const auto l = layout_plain(cx, "aaaaaa", spans, style, 0, 1, unbounded);
  std::vector<DecorationBox> boxes;
  span_backgrounds(1, *l, spans, {}, {0.3f, 0}, boxes);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].x, 0);
  EXPECT_EQ(boxes[0].x + boxes[0].width, 28);
  EXPECT_EQ(boxes[1].x, 28);
  EXPECT_EQ(boxes[1].x + boxes[1].width, 57);
}

TEST_F(Decorations, MarkOverTwoLinesGivesTwoBoxes) {
  std::string text = "one two three four five six";
  auto l = lay(text, {}, 70);
  ASSERT_GE(l->lines.size(), 2u);
  std::vector<MarkBackground> marks = {{0, {}, 0, {1, 1, 0, 1}, 0, static_cast<std::uint32_t>(l->lines[1].text_end), 2}};
  std::vector<DecorationBox> boxes;
  mark_backgrounds(1, *l, marks, static_cast<std::uint32_t>(text.size()), {0, 0}, boxes);
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].radius, 4);
  EXPECT_LT(boxes[0].y, boxes[1].y);
}

TEST_F(Decorations, PillGeometry) {
  static const IconSource icon{"<rect width=\"16\" height=\"16\"/>", 16};
  std::string text = "see pill here";
  std::vector<InlineObject> objects = {{true, std::nullopt, 4, 8}};
  auto l = lay(text, {}, unbounded, objects, 10, 2);
  std::vector<InlineItem> items(1);
  items[0].icon = &icon;
  items[0].start = 4;
  items[0].end = 8;
  std::vector<DecorationBox> boxes;
  std::vector<InlineIconPlace> icons;
  inline_pill_boxes(10, 2, *l, items, {0, 0}, {0.5f, 0.5f, 0.5f, 1}, boxes, icons);
  ASSERT_EQ(boxes.size(), 1u);
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].size, 20u);
  EXPECT_EQ(icons[0].x, std::round(boxes[0].x + 7.2f));
  EXPECT_FLOAT_EQ(boxes[0].radius, std::min(boxes[0].height * 0.5f, 10.0f));
  // The pill box spans from the lead box (plus the gap) to the end box (minus the gap).
  const LineItem* lead = nullptr;
  const LineItem* end = nullptr;
  for (const auto& it : l->lines[0].items) {
    if (it.is_box) (l->boxes[it.index].id == 0 ? lead : end) = &it;
  }
  ASSERT_TRUE(lead && end);
  EXPECT_EQ(boxes[0].x + boxes[0].width, std::round(lead->x + 3 - 0) + std::round(end->x + end->width - 3 - (lead->x + 3)) );
}

}  // namespace
}  // namespace kelp::text

namespace kelp::text {
namespace {

TEST_F(Decorations, RangeDecorationTakesOverMatchingBoxes) {
  std::string text = "highlight me";
  auto l = lay(text);
  std::vector<DecorationBox> boxes;
  std::vector<MarkBackground> marks = {{1, {0, 0, 0, 1}, 1, {1, 1, 0, 1}, 0, 9, 0}};
  mark_backgrounds(1, *l, marks, static_cast<std::uint32_t>(text.size()), {0, 0}, boxes);
  ASSERT_EQ(boxes.size(), 1u);
  RangeDecoration d;
  d.fill_flags = 1;
  d.fill = {0, 1, 0, 1};
  d.start = 0;
  d.end = 9;
  std::vector<RangeDecoration> records = {d};
  range_decorations(1, records, *l, static_cast<std::uint32_t>(text.size()), {0, 0}, boxes);
  ASSERT_EQ(boxes.size(), 1u);  // same place: taken over, not added
  EXPECT_EQ(boxes[0].fill, (Color{0, 1, 0, 1}));
  // A different range adds its own box, and an underline at the same place replaces the colour.
  d.start = 10;
  d.end = 12;
  d.underline = true;
  d.underline_color = {1, 0, 0, 1};
  records = {d, d};
  records[1].underline_color = {0, 0, 1, 1};
  range_decorations(1, records, *l, static_cast<std::uint32_t>(text.size()), {0, 0}, boxes);
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[2].fill, (Color{0, 0, 1, 1}));
}

}  // namespace
}  // namespace kelp::text
