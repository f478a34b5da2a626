// Line edges and vertical neighbours over real layouts: wrapped lines, line
// breaks, short lines and the ends of the text.
#include "kelp/text/visual_lines.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kelp/text/layout.h"
#include "kelp/text/positions.h"

namespace kelp::text {
namespace {

class VisualLines : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    cx_ = std::make_unique<TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter");
  }
  static void TearDownTestSuite() { cx_.reset(); }
  base::Rc<TextLayout> lay(std::string_view text, float width, std::uint32_t wrap) {
    LayoutRequest r;
    r.text = text;
    r.style = &style_;
    r.max_width = width;
    r.wrap = wrap;
    return layout(*cx_, r);
  }
  static std::unique_ptr<TextCx> cx_;
  TextStyle style_;
};
std::unique_ptr<TextCx> VisualLines::cx_;

TEST_F(VisualLines, EdgesOfWrappedAndBrokenLines) {
  const std::string text = "alpha beta gamma delta\nshort";
  const auto l = lay(text, 90, 1);
  ASSERT_GE(l->line_count(), 3u);
  const Line& first = l->line(0);
  ASSERT_EQ(first.reason, BreakReason::wrapped);
  const Line& broken = l->line(l->line_count() - 2);
  ASSERT_EQ(broken.reason, BreakReason::newline);
  const std::uint32_t newline = static_cast<std::uint32_t>(text.find('\n'));
  struct Case {
    std::uint32_t offset;
    bool to_end;
    std::uint32_t want;
  };
  const Case cases[] = {
      {2, false, 0},
      {2, true, first.text_end - 1},           // a wrapped line ends before the space it wrapped at
      {broken.text_start + 1, true, newline},  // a broken line ends before its break
      {newline, false, broken.text_start},     // the break belongs to its line
      {static_cast<std::uint32_t>(text.size()), false, newline + 1},
      {999, true, static_cast<std::uint32_t>(text.size())},  // past the end: the last line
  };
  for (const Case& c : cases) {
    EXPECT_EQ(line_edge(*l, c.offset, c.to_end), c.want) << c.offset << " " << c.to_end;
  }
}

TEST_F(VisualLines, NeighboursKeepTheCaretsColumnAndStayOnTheirLine) {
  const std::string text = "abcdefgh\nab\nabcdefgh";
  const auto l = lay(text, 1000, 0);
  ASSERT_EQ(l->line_count(), 3u);
  // From after "abcd" on the first line: the second line is shorter, so its
  // end (before its break); the third line keeps the column.
  const auto down = vertical_neighbour(*l, 4, true);
  ASSERT_TRUE(down);
  EXPECT_EQ(*down, 11u);
  const auto third = vertical_neighbour(*l, 16, false);  // "abcd" on the third line, up
  ASSERT_TRUE(third);
  EXPECT_EQ(*third, 11u);
  // Where the column fits, it is kept: after "a" on each line.
  EXPECT_EQ(vertical_neighbour(*l, 1, true), std::optional<std::uint32_t>(10));
  EXPECT_EQ(vertical_neighbour(*l, 10, true), std::optional<std::uint32_t>(13));
  EXPECT_EQ(vertical_neighbour(*l, 2, false), std::optional<std::uint32_t>(0));
  EXPECT_EQ(vertical_neighbour(*l, 14, true), std::nullopt);
}

TEST_F(VisualLines, AWrappedLineIsLeftBeforeItsLastClusterNotAtTheNextLinesStart) {
  const std::string text = "aa bbbbbbbbb";
  // Just wide enough for the long word alone, so "aa " wraps.
  const float width = lay("bbbbbbbbb", 10000, 0)->line(0).advance + 2;
  const auto l = lay(text, width, 1);
  ASSERT_EQ(l->line_count(), 2u);
  ASSERT_EQ(l->line(0).reason, BreakReason::wrapped);
  ASSERT_EQ(l->line(0).text_end, 3u);
  // Up from the end of the long second line: past the end of "aa ", so the
  // caret stops before the space, on the first line.
  const auto up = vertical_neighbour(*l, static_cast<std::uint32_t>(text.size()), false);
  ASSERT_TRUE(up);
  EXPECT_EQ(*up, 2u);
  EXPECT_EQ(caret_position(*l, *up).line, 0u);
}

TEST_F(VisualLines, ALayoutWithoutLines) {
  TextLayout empty;
  EXPECT_EQ(line_edge(empty, 5, true), 5u);
  EXPECT_EQ(vertical_neighbour(empty, 5, true), std::nullopt);
  EXPECT_EQ(vertical_neighbour(empty, 5, false), std::nullopt);
}

}  // namespace
}  // namespace kelp::text
