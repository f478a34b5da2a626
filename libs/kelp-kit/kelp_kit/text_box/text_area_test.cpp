/*
 * Checks the element trees of the multi-line field and the scroll column by reading back expanded
 * styles, edit records and decoration, without running a layout. The first three tests take one
 * sizing mode each, in the order plain line count, height limit, row counts. Their expected
 * numbers follow from a line of 17.5 and a padding of 8 on each side. The last two cover the
 * invalid look and the scroll column.
 */
#include <gtest/gtest.h>

#include "kelp/el/paint.h"
#include "kelp_kit/text_box/scroll_column.h"
#include "kelp_kit/text_box/text_box.h"

namespace kelp_kit {
namespace {

using kelp::el::Length;
using FullStyle = kelp_layout::style::FullStyle;

TEST(KitTextAreaTest, WithoutRowsOrLimitTheFrameIsAtLeastEightyHigh) {
  const KitTheme theme = KitTheme::base(false);
  // Two lines come to 35 + 16 = 51 and zero lines to 16, so both get the floor; four lines come to
  // 86 and pass it.
  const struct {
    std::uint32_t lines;
    float min_height;
  } cases[] = {{2, 80}, {4, 86}, {0, 80}};
  for (const auto& k : cases) {
    const El frame = TextBox::view_plain({.lines = k.lines}, theme);
    EXPECT_EQ(frame.role(), "textbox");
    EXPECT_EQ(frame.style().expand().min_size.height, Length::points(k.min_height)) << k.lines;
    EXPECT_EQ(frame.style().expand().padding.top, Length::points(8));
    const El& input = frame.children().at(0);
    EXPECT_EQ(input.key(), "input");
    EXPECT_EQ(input.style().expand().size.width, Length::percent(1));
    EXPECT_EQ(input.text_body()->style.line_height, 17.5f);
    // With no height limit there is no scroll group around the input, so the flag stays unset.
    EXPECT_EQ(input.edit()->scrolled, 0);
  }
}

TEST(KitTextAreaTest, AHeightLimitPutsTheTextInItsOwnScrollGroup) {
  const KitTheme theme = KitTheme::base(false);
  // The maximum is the limit less 16 of padding, but at least one line. The minimum is the line
  // count's height raised to 64, then cut to that maximum: six lines keep their 105, while a limit
  // of 50 pulls 64 down to 34.
  const struct {
    std::uint32_t lines;
    float max_height;
    float scroll_max, scroll_min;
  } cases[] = {{2, 200, 184, 64}, {6, 200, 184, 105}, {2, 50, 34, 34}, {2, 20, 17.5f, 17.5f}};
  for (const auto& k : cases) {
    const El frame = TextBox::view_plain({.max_height = k.max_height, .lines = k.lines}, theme);
    const El& scroll = frame.children().at(0);
    EXPECT_EQ(scroll.key(), "scroll");
    const FullStyle s = scroll.style().expand();
    EXPECT_EQ(s.max_size.height, Length::points(k.scroll_max)) << k.lines << " " << k.max_height;
    EXPECT_EQ(s.min_size.height, Length::points(k.scroll_min)) << k.lines << " " << k.max_height;
    EXPECT_EQ(s.overflow_y, kelp::el::Overflow::Scroll);
    // The frame's minimum adds the top and bottom padding back to the group's.
    EXPECT_EQ(frame.style().expand().min_size.height, Length::points(k.scroll_min + 16));
    EXPECT_EQ(scroll.children().at(0).edit()->scrolled, 1);
  }
}

TEST(KitTextAreaTest, RowsGrowWithTheContentUpToTheLimit) {
  const KitTheme theme = KitTheme::base(false);
  // A minimum of 0 rows counts as one line, and a maximum below the minimum is raised to it, so
  // {4, 2} is fixed at 70. A height limit changes just the maximum: with a limit of 5 the minimum
  // stays at 35.
  const struct {
    TextAreaRows rows;
    std::optional<float> max_height;
    float min, max;
  } cases[] = {
      {{2, 6}, std::nullopt, 35, 105},
      {{0, 3}, std::nullopt, 17.5f, 52.5f},
      {{4, 2}, std::nullopt, 70, 70},
      {{2, 6}, 60.0f, 35, 60},
      {{2, 6}, 5.0f, 35, 17.5f},
  };
  for (const auto& k : cases) {
    const El frame = TextBox::view_plain({.rows = k.rows, .max_height = k.max_height}, theme);
    const El& grown = frame.children().at(0);
    const FullStyle s = grown.style().expand();
    EXPECT_EQ(s.min_size.height, Length::points(k.min)) << k.rows.min << "-" << k.rows.max;
    EXPECT_EQ(s.max_size.height, Length::points(k.max)) << k.rows.min << "-" << k.rows.max;
    EXPECT_EQ(grown.children().at(0).key(), "input");
  }
}

TEST(KitTextAreaTest, PlaceholderLabelAndInvalidRingAsInTheSingleLineField) {
  const KitTheme theme = KitTheme::base(false);
  const El frame = TextBox::view_plain({.placeholder = "What happened?", .invalid = true}, theme);
  const El& input = frame.children().at(0);
  EXPECT_EQ(input.label(), "What happened?");
  EXPECT_EQ(input.edit()->placeholder, "What happened?");
  // The base theme leaves `mark_invalid` off, so an invalid field keeps its normal text colour and
  // the ring alone turns to the danger colour.
  EXPECT_EQ(input.edit()->text_color, theme.colors.label);
  // The multi-line input does not carry the invalid flag, unlike the single-line one.
  EXPECT_FALSE(input.visual()->access.extras->invalid);
  // Stops the test here if there is no outline, since the next line dereferences it.
  ASSERT_TRUE(frame.decoration()->outline.has_value());
  EXPECT_EQ(frame.decoration()->outline->color, theme.colors.danger);
}

TEST(KitScrollColumnTest, TheColumnScrollsVerticallyWithFadingEdges) {
  const El el = scroll_column(El::group().key("rows"));
  EXPECT_EQ(el.key(), "scroll");
  const FullStyle s = el.style().expand();
  EXPECT_EQ(s.flex_direction, kelp::el::FlexDirection::Column);
  EXPECT_EQ(s.size.width, Length::percent(1));
  EXPECT_EQ(s.flex_shrink, 1);
  EXPECT_EQ(s.min_size.width, Length::points(0));
  EXPECT_EQ(s.min_size.height, Length::points(0));
  EXPECT_EQ(s.overflow_x, kelp::el::Overflow::Hidden);
  EXPECT_EQ(s.overflow_y, kelp::el::Overflow::Scroll);
  // One constant feeds both the size and the distance of the fade.
  EXPECT_EQ(el.visual()->scroll_edges.size, 16);
  EXPECT_EQ(el.visual()->scroll_edges.distance, 16);
  ASSERT_EQ(el.children().size(), 1u);
  EXPECT_EQ(el.children()[0].key(), "rows");
}

}  // namespace
}  // namespace kelp_kit
