// Decoration boxes over real layouts.
#include "kelp/text/decorations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numeric>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "kelp/text/icon.h"
#include "kelp/text/layout.h"
#include "kelp/text/positions.h"
#include "kelp/text/testing/crafted.h"
#include "kelp/text/testing/shared_cx.h"

namespace kelp::text {
namespace {

class Decorations : public kelp::text::testing::SharedTextCx<Decorations> {
 protected:
  base::Rc<TextLayout> lay(std::string_view text, std::span<const TextSpan> spans = {}, float width = unbounded,
                           std::span<const InlineObject> objects = {}, float size = 14, float scale = 1) {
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
  TextStyle style_;
};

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
      {"trak.ttf", "Trak Test", 64, 19, 1, 150},  // 0.32 x 1900 / 2048 x 64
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
    EXPECT_EQ(boxes[0].y, std::round(l->line(0).baseline + 20 - c.above_baseline)) << c.file << " " << c.size;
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
  ASSERT_GE(l->line_count(), 2u);
  std::vector<MarkBackground> marks = {{0, {}, 0, {1, 1, 0, 1}, 0, static_cast<std::uint32_t>(l->line(1).text_end), 2}};
  std::vector<DecorationBox> boxes;
  mark_backgrounds(1, *l, marks, static_cast<std::uint32_t>(text.size()), {0, 0}, boxes);
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].radius, 4);
  EXPECT_LT(boxes[0].y, boxes[1].y);
}

// A range's rectangles lie on the lines its text covers, one per line, top to bottom.
TEST_F(Decorations, RangeRectsLieOnTheLinesTheRangeCovers) {
  const std::string text = "one two three four five six seven eight nine ten";
  auto l = lay(text, {}, 70);
  const std::size_t n = l->line_count();
  ASSERT_GE(n, 4u);
  const auto start_of = [&](std::size_t line) { return l->line(line).text_start; };
  const auto end_of = [&](std::size_t line) { return l->line(line).text_end; };
  struct Case {
    const char* name;
    std::uint32_t start, end;
    std::vector<std::size_t> lines;
  } cases[] = {
      {"the second line", start_of(1), end_of(1), {1}},
      {"from inside the first line to inside the third", start_of(0) + 1, start_of(2) + 1, {0, 1, 2}},
      {"the last line", start_of(n - 1), end_of(n - 1), {n - 1}},
      {"one byte at a line's start", start_of(2), start_of(2) + 1, {2}},
      {"the whole text", 0, static_cast<std::uint32_t>(text.size()), {}},
      {"an empty range", start_of(1), start_of(1), {}},
  };
  cases[4].lines.resize(n);
  for (std::size_t i = 0; i < n; ++i) cases[4].lines[i] = i;
  for (const Case& c : cases) {
    std::vector<std::size_t> lines;
    for (const RangeRect& r : range_rects(*l, c.start, c.end)) lines.push_back(r.line);
    EXPECT_EQ(lines, c.lines) << c.name;
  }
}

// A range's rectangles found by walking every cluster of every line, merging touching
// clusters of the range left to right.
std::vector<RangeRect> range_rects_cluster_by_cluster(const TextLayout& l, std::uint32_t start, std::uint32_t end) {
  std::vector<RangeRect> out;
  if (start >= end) return out;
  for (std::size_t li = 0; li < l.line_count(); ++li) {
    const Line line = l.line(li);
    bool open = false;
    const auto add = [&](bool in, float x, float w) {
      if (in && open && std::fabs(out.back().x1 - x) < 0.01f) {
        out.back().x1 = std::max(out.back().x1, x + w);
      } else if (in) {
        out.push_back({x, line.top, x + w, line.bottom, li});
      }
      open = in;
    };
    for (const LineItem& item : line.items) {
      if (item.is_box) {
        const std::uint32_t at = l.box(item.index).index;
        add(at >= start && at < end, item.x, item.width);
        continue;
      }
      const GlyphRun& g = line.runs[item.index];
      const bool rtl = l.run(g.run).level & 1;
      float x = g.x;
      for (std::uint32_t n = 0; n < g.cluster_end - g.cluster_start; ++n) {
        const std::uint32_t k = rtl ? g.cluster_end - 1 - n : g.cluster_start + n;
        const Cluster c = l.cluster(k);
        const float w = c.advance + (line.justify_gap(k, c.flags) ? line.justify_extra : 0.0f);
        add(c.start < end && c.end > start, x, w);
        x += w;
      }
    }
  }
  return out;
}

TEST_F(Decorations, RangeRectsMatchAWalkOverEveryCluster) {
  // Runs split by styles and directions, a pill box, wrapped lines.
  const std::string text =
      "plain bold plain \u05E9\u05DC\u05D5\u05DD abc \u05E2\u05D5\u05DC\u05DD tail and a pill here to wrap";
  TextSpan bold;
  bold.weight = 700;
  bold.start = 6;
  bold.end = 10;
  TextSpan big;
  big.size = 20;
  big.start = 50;
  big.end = 56;
  const std::vector<TextSpan> spans{bold, big};
  const std::vector<InlineObject> pills{{.leading_icon = true, .start = 66, .end = 70}};
  const auto l = lay(text, spans, 120, pills);
  ASSERT_GE(l->line_count(), 3u);
  const auto size = static_cast<std::uint32_t>(text.size());
  std::size_t pieces = 0;
  for (std::uint32_t start = 0; start < size; start += 3) {
    for (std::uint32_t end : {start + 1, start + 4, start + 13, size}) {
      const std::vector<RangeRect> got = range_rects(*l, start, std::min(end, size));
      const std::vector<RangeRect> want = range_rects_cluster_by_cluster(*l, start, std::min(end, size));
      ASSERT_EQ(got.size(), want.size()) << start << ".." << end;
      for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_TRUE(got[i].x0 == want[i].x0 && got[i].x1 == want[i].x1 && got[i].y0 == want[i].y0 &&
                    got[i].y1 == want[i].y1 && got[i].line == want[i].line)
            << start << ".." << end << " rect " << i;
      }
      pieces += got.size();
    }
  }
  EXPECT_GT(pieces, 0u);
}

// Many pills over a wrapped text: each gets one box, on the line its label sits on, the
// boxes in pill order.
TEST_F(Decorations, EachPillOfAWrappedTextGetsOneBoxOnItsLine) {
  const std::string text = "ab cd ef gh ij kl mn op qr st";
  std::vector<InlineObject> objects;
  std::vector<InlineItem> items;
  for (std::uint32_t at = 0; at < text.size(); at += 3) {
    objects.push_back({.leading_icon = false, .label = std::nullopt, .start = at, .end = at + 2});
    items.push_back({.start = at, .end = at + 2});
  }
  auto l = lay(text, {}, 80, objects);
  ASSERT_GE(l->line_count(), 3u);
  std::vector<DecorationBox> boxes;
  std::vector<InlineIconPlace> icons;
  inline_pill_boxes(14, 1, *l, items, {0, 0}, {0.5f, 0.5f, 0.5f, 1}, boxes, icons);
  ASSERT_EQ(boxes.size(), items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Line& line = l->line(caret_position(*l, items[i].start).line);
    const float middle = boxes[i].y + boxes[i].height * 0.5f;
    EXPECT_GT(middle, line.top) << "pill " << i;
    EXPECT_LT(middle, line.bottom) << "pill " << i;
  }
  EXPECT_TRUE(icons.empty());
}

// Through a real layout: the pill's two boxes are found and one box and one
// icon come out; the icon is round(round(0.95 x 10) x 2) = 20 pixels.
TEST_F(Decorations, PillOverARealLayout) {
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
}

// A pill over the text [4, 8) of one hand-built line (baseline 50, 200 wide),
// with its lead box (id 0) and end box (id 1) where a case puts them. Worked
// out by hand: at size 20 and scale 2 the icon is round(19) x 2 = 38, the
// padding 0.36 x 20 x 2 = 14.4, the gap 0.12 x 20 x 2 = 4.8 and the corner
// radius at most 5 x 2 = 10; at size 5 and scale 1 the floors hold: padding 3,
// gap 1.5, icon round(4.75) = 5, radius at most 5. The box runs from the
// ascent plus one scale unit above the baseline to the descent plus one below.
TEST(PillGeometry, WorkedOutBoxesAndIcons) {
  struct Stretch {
    float x, width;
  };
  struct Case {
    const char* name;
    float size, scale;
    Origin origin;
    std::optional<Stretch> lead, end, text;
    float ascent, descent;  // of the text's run
    bool own_colour;
    DecorationBox box;     // x, y, width, height, radius
    InlineIconPlace icon;  // x, y, size
  };
  const Color grey{0.5f, 0.5f, 0.5f, 1};
  const Color red{1, 0, 0, 1};
  const auto box = [](float x, float y, float width, float height, float radius, Color fill) {
    return DecorationBox{.x = x, .y = y, .width = width, .height = height, .fill = fill, .radius = radius};
  };
  const auto icon_at = [](float x, float y, std::uint32_t size) {
    return InlineIconPlace{.x = x, .y = y, .size = size};
  };
  const Case cases[] = {
      // left max(60 - (24 - 4.8), 36 + 4.8) = 40.8 -> 141 with the origin; right
      // 110 + 20 - 4.8 = 125.2, width round(84.4) = 84; top round(250 - 30 - 2) =
      // 218, bottom round(250 + 8 + 2) = 260; icon round(141 + 14.4) = 155,
      // round((218 + 260 - 38) / 2) = 220.
      {"text between its boxes",
       20,
       2,
       {100, 200},
       Stretch{36, 24},
       Stretch{110, 20},
       Stretch{60, 50},
       30,
       8,
       false,
       box(141, 218, 84, 42, 10, grey),
       icon_at(155, 220, 38)},
      // The lead box right after the text puts the icon at the end: left 20 -
      // 14.4 = 5.6 -> 6, right 70 + 24 - 4.8 = 89.2, width round(83.6) = 84; top
      // round(50 - 6 - 2) = 42, bottom 54, radius 6; icon round(6 + 84 - 14.4 -
      // 38) = 38, round((42 + 54 - 38) / 2) = 29.
      {"icon after the text",
       20,
       2,
       {0, 0},
       Stretch{70, 24},
       std::nullopt,
       Stretch{20, 50},
       6,
       2,
       true,
       box(6, 42, 84, 12, 6, red),
       icon_at(38, 29, 38)},
      // No text: from 10 + 4.8 = 14.8 -> 15 to 34 + 24 - 4.8 = 53.2, width
      // round(38.4) = 38; ascent 0.95 x 20 x 2 = 38 and descent 0.25 x 20 x 2 =
      // 10 stand in, top round(50 - 38 - 2) = 10, bottom round(50 + 10 + 2) = 62;
      // icon round(15 + 14.4) = 29, round((10 + 62 - 38) / 2) = 17.
      {"empty pill",
       20,
       2,
       {0, 0},
       Stretch{10, 24},
       Stretch{34, 24},
       std::nullopt,
       0,
       0,
       false,
       box(15, 10, 38, 52, 10, grey),
       icon_at(29, 17, 38)},
      // Small text: from 10 + 1.5 = 11.5 -> 12 to 58 - 1.5 = 56.5, width 45; top
      // round(50 - 4.75 - 1) = 44, bottom round(50 + 1.25 + 1) = 52, radius 4;
      // icon 12 + 3 = 15, round((44 + 52 - 5) / 2) = 46.
      {"small empty pill",
       5,
       1,
       {0, 0},
       Stretch{10, 24},
       Stretch{34, 24},
       std::nullopt,
       0,
       0,
       false,
       box(12, 44, 45, 8, 4, grey),
       icon_at(15, 46, 5)},
  };
  static const IconSource icon{"<rect width=\"16\" height=\"16\"/>", 16};
  for (const Case& c : cases) {
    TextLayout l;
    ShapedBlock& shaped = l.whole_shaped();
    shaped.runs.resize(1);
    shaped.runs[0].ascent = c.ascent;
    shaped.runs[0].descent = c.descent;
    BrokenLine line;
    line.baseline = 50;
    line.advance = 200;
    line.text_end = 13;
    if (c.text) line.runs.push_back({.text_start = 4, .text_end = 8, .x = c.text->x, .advance = c.text->width});
    for (const auto& [edge, part] : {std::pair{BoxEdge::leading, c.lead}, std::pair{BoxEdge::trailing, c.end}}) {
      if (!part) continue;
      line.items.push_back(
          {.is_box = true, .index = static_cast<std::uint32_t>(l.boxes.size()), .x = part->x, .width = part->width});
      l.boxes.push_back({.object = 0, .edge = edge, .index = edge == BoxEdge::leading ? 4u : 8u, .width = part->width});
    }
    fresh_lines(l.segments_mut().front()).lines.push_back(std::move(line));
    const std::vector<InlineItem> items = {
        {.icon = &icon, .flags = c.own_colour ? 1u : 0u, .color = red, .start = 4, .end = 8}};
    std::vector<DecorationBox> boxes;
    std::vector<InlineIconPlace> icons;
    inline_pill_boxes(c.size, c.scale, l, items, c.origin, grey, boxes, icons);
    ASSERT_EQ(boxes.size(), 1u) << c.name;
    EXPECT_EQ(boxes[0].x, c.box.x) << c.name;
    EXPECT_EQ(boxes[0].y, c.box.y) << c.name;
    EXPECT_EQ(boxes[0].width, c.box.width) << c.name;
    EXPECT_EQ(boxes[0].height, c.box.height) << c.name;
    EXPECT_EQ(boxes[0].radius, c.box.radius) << c.name;
    EXPECT_EQ(boxes[0].fill, c.box.fill) << c.name;
    ASSERT_EQ(icons.size(), 1u) << c.name;
    EXPECT_EQ(icons[0].icon, &icon) << c.name;
    EXPECT_EQ(icons[0].x, c.icon.x) << c.name;
    EXPECT_EQ(icons[0].y, c.icon.y) << c.name;
    EXPECT_EQ(icons[0].size, c.icon.size) << c.name;
  }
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

namespace kelp::text {
namespace {

// A long text's painters ask for the lines in view only: for each window, every kind of
// box drawn for it is, in order, what drawing the whole text puts on those lines, and
// nothing stands on another line. Each line holds a span with a background and an
// underline, a mark, a strike, a ringed range and a pill, all inside the line.
TEST_F(Decorations, AWindowOfLinesGetsTheWholeTextsBoxesOnThoseLines) {
  std::string text;
  std::vector<TextSpan> spans;
  std::vector<MarkBackground> marks;
  std::vector<StrikeRange> strikes;
  std::vector<RangeDecoration> records;
  std::vector<InlineObject> objects;
  std::vector<InlineItem> items;
  for (std::uint32_t i = 0; i < 12; ++i) {
    const auto at = static_cast<std::uint32_t>(text.size());
    text += "line " + std::to_string(i) + " with a word and a pill\n";
    spans.push_back({.background = Color{0, 0, 1, 1}, .underline = Color{1, 0, 0, 1}, .start = at + 5, .end = at + 8});
    marks.push_back({.fill = {0, 1, 0, 1}, .start = at + 9, .end = at + 13});
    strikes.push_back({.start = at + 14, .end = at + 15});
    records.push_back({.fill_flags = 1, .fill = {1, 1, 0, 1}, .underline = true, .start = at + 16, .end = at + 20});
    objects.push_back({.start = at + 23, .end = at + 27});
    items.push_back({.start = at + 23, .end = at + 27});
  }
  auto l = lay(text, spans, unbounded, objects);
  ASSERT_EQ(l->line_count(), 13u);
  const auto n = static_cast<std::uint32_t>(text.size());
  using Boxes = std::vector<DecorationBox>;
  const std::pair<const char*, std::function<void(Boxes&, const LineWindow&)>> kinds[] = {
      {"span backgrounds",
       [&](Boxes& b, const LineWindow& w) {
         span_backgrounds(1, *l, spans, {}, {0, 0}, b, w);
       }},
      {"mark backgrounds",
       [&](Boxes& b, const LineWindow& w) {
         mark_backgrounds(1, *l, marks, n, {0, 0}, b, w);
       }},
      {"strikes",
       [&](Boxes& b, const LineWindow& w) {
         decorations(1, *l, spans, strikes, {}, {0, 0}, b, w);
       }},
      {"range decorations",
       [&](Boxes& b, const LineWindow& w) {
         range_decorations(1, records, *l, n, {0, 0}, b, w);
       }},
      {"pills",
       [&](Boxes& b, const LineWindow& w) {
         std::vector<InlineIconPlace> icons;
         inline_pill_boxes(14, 1, *l, items, {0, 0}, {0.5f, 0.5f, 0.5f, 1}, b, icons, w);
       }},
  };
  const auto on = [&](const DecorationBox& b, const LineWindow& w) {
    const float middle = b.y + b.height * 0.5f;
    return middle > l->line(w.first).top && middle < l->line(w.end - 1).bottom;
  };
  const auto same = [](const DecorationBox& a, const DecorationBox& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height && a.fill == b.fill &&
           a.has_border == b.has_border;
  };
  for (const LineWindow w :
       {LineWindow{.first = 0, .end = 3}, LineWindow{.first = 4, .end = 9}, LineWindow{.first = 11, .end = 13}}) {
    for (const auto& [name, draw] : kinds) {
      Boxes whole, window;
      draw(whole, {});
      draw(window, w);
      std::erase_if(whole, [&](const DecorationBox& b) { return !on(b, w); });
      ASSERT_FALSE(whole.empty()) << name << " " << w.first;
      ASSERT_EQ(window.size(), whole.size()) << name << " " << w.first;
      for (std::size_t i = 0; i < whole.size(); ++i) EXPECT_TRUE(same(window[i], whole[i])) << name << " " << i;
    }
  }
}

}  // namespace
}  // namespace kelp::text

namespace kelp::text {
namespace {

// Pills are swept by start whatever order they come in. For each order of the same pills
// (the layout numbers a pill's room by the pill's place in the list, so the rooms follow
// the order), each window of lines gets, in order, the boxes and icons that drawing every
// line gives those lines, and the whole text gets the boxes of the pills in text order.
// Every other pill wraps onto the next line, so some run on into a window from before it.
TEST_F(Decorations, PillsInAnyOrderDrawTheSameBoxesForAWindowOfLines) {
  std::string text;
  std::vector<InlineItem> in_text_order;
  static const IconSource icon{};
  for (std::uint32_t i = 0; i < 12; ++i) {
    const auto at = static_cast<std::uint32_t>(text.size());
    text += i % 2 ? "a long pill label that wraps over lines " : "short ";
    in_text_order.push_back({.icon = &icon, .start = at, .end = static_cast<std::uint32_t>(text.size() - 1)});
  }
  const std::size_t n = in_text_order.size();
  std::vector<std::uint32_t> forward(n), backward, interleaved;
  std::iota(forward.begin(), forward.end(), 0u);
  backward.assign(forward.rbegin(), forward.rend());
  for (std::uint32_t i = 0; i < n; i += 2) interleaved.push_back(i);
  for (std::uint32_t i = 1; i < n; i += 2) interleaved.push_back(i);
  const std::pair<const char*, std::vector<std::uint32_t>> orders[] = {
      {"text order", forward}, {"backward", backward}, {"evens then odds", interleaved}};
  using Drawn = std::pair<std::vector<DecorationBox>, std::vector<InlineIconPlace>>;
  const auto draw = [](const TextLayout& l, std::span<const InlineItem> items, const LineWindow& w) {
    Drawn d;
    inline_pill_boxes(14, 1, l, items, {0, 0}, {0.5f, 0.5f, 0.5f, 1}, d.first, d.second, w);
    return d;
  };
  const auto box_key = [](const DecorationBox& b) { return std::tuple(b.y, b.x, b.width, b.height); };
  const auto icon_key = [](const InlineIconPlace& p) { return std::tuple(p.y, p.x, p.size); };
  std::vector<InlineObject> text_rooms;
  for (const InlineItem& item : in_text_order) text_rooms.push_back({.start = item.start, .end = item.end});
  const auto text_laid = lay(text, {}, 90, text_rooms);
  ASSERT_GT(text_laid->line_count(), 8u);
  auto in_text = draw(*text_laid, in_text_order, {}).first;
  std::ranges::sort(in_text, {}, box_key);
  for (const auto& [name, order] : orders) {
    std::vector<InlineItem> items;
    std::vector<InlineObject> rooms;
    for (const std::uint32_t i : order) {
      items.push_back(in_text_order[i]);
      rooms.push_back(text_rooms[i]);
    }
    const auto laid = lay(text, {}, 90, rooms);
    const std::size_t count = laid->line_count();
    ASSERT_EQ(count, text_laid->line_count()) << name;
    const Drawn whole = draw(*laid, items, {});
    const auto on = [&](float y, float height, const LineWindow& w) {
      const float middle = y + height * 0.5f;
      return middle > laid->line(w.first).top && middle < laid->line(w.end - 1).bottom;
    };
    for (const LineWindow w :
         {LineWindow{.first = 0, .end = 2}, LineWindow{.first = 2, .end = 5}, LineWindow{.first = 5, .end = count}}) {
      const Drawn window = draw(*laid, items, w);
      auto [boxes, icons] = whole;
      std::erase_if(boxes, [&](const DecorationBox& b) { return !on(b.y, b.height, w); });
      std::erase_if(icons, [&](const InlineIconPlace& p) { return !on(p.y, static_cast<float>(p.size), w); });
      ASSERT_FALSE(boxes.empty()) << name << " " << w.first;
      ASSERT_EQ(window.first.size(), boxes.size()) << name << " " << w.first;
      ASSERT_EQ(window.second.size(), icons.size()) << name << " " << w.first;
      for (std::size_t i = 0; i < boxes.size(); ++i)
        EXPECT_EQ(box_key(window.first[i]), box_key(boxes[i])) << name << " " << w.first << " " << i;
      for (std::size_t i = 0; i < icons.size(); ++i)
        EXPECT_EQ(icon_key(window.second[i]), icon_key(icons[i])) << name << " " << w.first << " " << i;
    }
    auto sorted = whole.first;
    std::ranges::sort(sorted, {}, box_key);
    ASSERT_EQ(sorted.size(), in_text.size()) << name;
    for (std::size_t i = 0; i < sorted.size(); ++i) EXPECT_EQ(box_key(sorted[i]), box_key(in_text[i])) << name << i;
  }
}

}  // namespace
}  // namespace kelp::text
