/*
 * Compares the complete output of text_runs and svg_shape with literal strings, so a change in
 * attribute order, number form or escaping fails here. The text cases sit in a table run by one
 * loop, which builds a body from each row and prints the row's name on failure. The shape cases
 * build up from an empty shape to fills alone and then to fills split by strokes.
 */
#include "kelp/export/inner_markup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelp::export_::css {
namespace {

// Start and end are byte offsets into the text, the end exclusive.
el::TextLink link(std::string target, std::uint32_t start, std::uint32_t end) {
  el::TextLink l;
  l.target = std::move(target);
  l.range = {start, end};
  return l;
}

TEST(ExportTextRuns, SpansAndLinks) {
  const el::Color red{1, 0, 0, 1};
  struct Case {
    std::string name;
    std::string text;
    std::vector<el::TextSpan> spans;
    std::vector<el::TextLink> links;
    std::string want;
  };
  // In the overlap case the bounds 0, 4, 2 and 6 cut the text into 0-2, 2-4 and 4-6. The first two
  // segments both resolve to "/one" and share an anchor; only the third falls to "/two". In the
  // case with the two-byte character, start 1 and end 9 are both dropped, leaving one segment from
  // 0 to 3 that the span does not cover from its start, so the text stays bare.
  const std::vector<Case> cases = {
      {"empty text", "", {}, {}, ""},
      {"plain text is escaped", "a<b & \"c\" 'd'", {}, {}, "a&lt;b &amp; &quot;c&quot; 'd'"},
      {"adjacent spans of one style stay two",
       "abcd",
       {{.weight = 700.0f, .start = 0, .end = 2}, {.weight = 700.0f, .start = 2, .end = 4}},
       {},
       "<span style=\"font-weight:700\">ab</span><span style=\"font-weight:700\">cd</span>"},
      {"every span piece in order",
       "ab",
       {{.weight = 500.0f, .size = 11.0f, .color = red, .background = red, .underline = red, .start = 0, .end = 1,
         .background_padding = 2, .code = true, .italic = true}},
       {},
       "<span style=\"font-weight:500;font-family:var(--kelp-mono);font-size:11px;color:#ff0000;"
       "background:#ff0000;border-radius:3px;padding:0 2px;text-decoration:underline #ff0000;font-style:italic\">a"
       "</span>b"},
      {"an all-zero underline colour is the text colour",
       "ab",
       {{.underline = el::Color{}, .start = 0, .end = 2}},
       {},
       "<span style=\"text-decoration:underline\">ab</span>"},
      {"a span without pieces is bare text", "ab", {{.start = 0, .end = 2}}, {}, "ab"},
      {"one link around two spans",
       "abcd",
       {{.start = 0, .end = 2, .italic = 1}, {.weight = 700.0f, .start = 2, .end = 4}},
       {link("https://x.test/?a=1&b=\"2\"", 0, 4)},
       "<a href=\"https://x.test/?a=1&amp;b=&quot;2&quot;\"><span style=\"font-style:italic\">ab</span><span "
       "style=\"font-weight:700\">cd</span></a>"},
      {"overlapping links: the first that covers a segment wins",
       "abcdef",
       {},
       {link("/one", 0, 4), link("/two", 2, 6)},
       "<a href=\"/one\">abcd</a><a href=\"/two\">ef</a>"},
      {"cuts inside a character or past the end are dropped",
       "\xC3\xA9x",
       {{.weight = 700.0f, .start = 1, .end = 9}},
       {},
       "\xC3\xA9x"},
      {"a link of another scheme keeps its text without the link",
       "go here",
       {},
       {link("javascript:alert(1)", 0, 2), link("mailto:a@b.test", 3, 7)},
       "go <a href=\"mailto:a@b.test\">here</a>"},
  };
  for (const Case& c : cases) {
    el::TextBody body(c.text);
    body.spans = c.spans;
    body.links = c.links;
    EXPECT_EQ(text_runs(body), c.want) << c.name;
  }
}

// Takes the colour first so that the shape lists below show at a glance where the colour changes.
el::Fill fill(el::Color c, std::vector<el::Point> points) { return {.points = std::move(points), .color = c}; }

TEST(ExportSvgShape, PathsAndStrokes) {
  const el::Color a{1, 0, 0, 1}, b{0, 0, 1, 1};
  const std::string head =
      "<svg viewBox=\"0 0 40 20\" preserveAspectRatio=\"none\" width=\"100%\" height=\"100%\" aria-hidden=\"true\" "
      "focusable=\"false\" shape-rendering=\"crispEdges\">";
  // Without items there is no path at all, and the view box falls back to the width and height
  // passed in.
  EXPECT_EQ(svg_shape(el::Shape{}, 40, 20), head + "</svg>");

  el::Shape fills;
  // Three fills of one colour followed by another colour must give two paths, the first with three
  // subpaths. The float nearest to 10.005 lies slightly above it, so the coordinate comes out as
  // 10.01.
  fills.items = {fill(a, {{0, 0}, {1, 0}, {1, 1}}), fill(a, {{2, 2}, {3, 2}, {3, 3}}), fill(a, {{10.005f, 3}, {4, 4}, {5, 4}}),
                 fill(b, {{0, 0}, {1, 1}, {0, 1}})};
  EXPECT_EQ(svg_shape(fills, 40, 20), head +
                                          "<path fill=\"#ff0000\" d=\"M0,0 1,0 1,1ZM2,2 3,2 3,3ZM10.01,3 4,4 5,4Z\"/>"
                                          "<path fill=\"#0000ff\" d=\"M0,0 1,1 0,1Z\"/></svg>");

  el::Shape split;
  // An explicit view box replaces the 40 by 20 default in the viewBox attribute.
  split.view_box = el::ViewBox{24, 24};
  // The two fills have the same colour, yet the stroke between them must keep them in separate
  // paths, or the second would be painted beneath the stroke. The open round stroke becomes a
  // polyline and the closed one a polygon with butt caps.
  split.items = {fill(a, {{0, 0}, {1, 0}, {1, 1}}),
                 el::Stroke{.points = {{1, 2}, {3.5f, 4}}, .color = b, .width = 1.5f, .closed = false, .round = true},
                 fill(a, {{2, 2}, {3, 2}, {3, 3}}),
                 el::Stroke{.points = {{0, 0}, {1, 0}, {0, 1}}, .color = b, .width = 2, .closed = true, .round = false}};
  EXPECT_EQ(svg_shape(split, 40, 20),
            "<svg viewBox=\"0 0 24 24\" preserveAspectRatio=\"none\" width=\"100%\" height=\"100%\" "
            "aria-hidden=\"true\" focusable=\"false\" shape-rendering=\"crispEdges\">"
            "<path fill=\"#ff0000\" d=\"M0,0 1,0 1,1Z\"/>"
            "<polyline fill=\"none\" stroke=\"#0000ff\" stroke-width=\"1.5\" stroke-linecap=\"round\" "
            "stroke-linejoin=\"round\" vector-effect=\"non-scaling-stroke\" points=\"1,2 3.5,4\"/>"
            "<path fill=\"#ff0000\" d=\"M2,2 3,2 3,3Z\"/>"
            "<polygon fill=\"none\" stroke=\"#0000ff\" stroke-width=\"2\" stroke-linecap=\"butt\" "
            "stroke-linejoin=\"round\" vector-effect=\"non-scaling-stroke\" points=\"0,0 1,0 0,1\"/></svg>");
}

}  // namespace
}  // namespace kelp::export_::css
