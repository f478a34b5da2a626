/*
 * Checks the value formatters against exact strings, since other export code compares and joins
 * their output as text. The first test covers numbers and lengths, the second colours, the third
 * names, edge shorthands, fade masks and defaults.
 */
#include "kelp/export/css_values.h"

#include <gtest/gtest.h>

#include <limits>

namespace kelp::export_::css {
namespace {

using box_layout::Length;

TEST(ExportCssValues, NumberAndLengthForms) {
  struct Case {
    float v;
    std::string number, px;
  };
  // The small values show where rounding and the zero test part: 0.004 and -0.001 both round to
  // "0", yet px still adds the unit because the input was not zero. 12.345 becomes 1234.5, rounds
  // to 1235 and prints as 12.35.
  const Case cases[] = {
      {0.0f, "0", "0"},          {-0.0f, "0", "0"},          {0.004f, "0", "0px"},
      {12.345f, "12.35", "12.35px"}, {2.5f, "2.5", "2.5px"}, {3.0f, "3", "3px"},
      {-3.0f, "-3", "-3px"},     {10.005f, "10.01", "10.01px"}, {1.0f / 3.0f, "0.33", "0.33px"},
      {-0.001f, "0", "0px"},     {1234567.0f, "1234567", "1234567px"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(number(c.v), c.number) << c.v;
    EXPECT_EQ(px(c.v), c.px) << c.v;
  }
  EXPECT_EQ(shortest(360.5f), "360.5");
  // Fixed notation keeps round values free of an exponent and of trailing zeros.
  EXPECT_EQ(shortest(640.0f), "640");
  EXPECT_EQ(shortest(0.1f), "0.1");

  EXPECT_EQ(length(Length::points(0)), "0");
  EXPECT_EQ(length(Length::points(2.5f)), "2.5px");
  EXPECT_EQ(length(Length::auto_()), "auto");
  EXPECT_EQ(length(Length::percent(0.5f)), "50%");
  EXPECT_EQ(length(Length::percent(1.0f / 3.0f)), "33.33%");
  // Fractions of free space and content sizes have no length form, so callers skip them or count
  // them as "0".
  EXPECT_EQ(length(Length::fr(1)), std::nullopt);
  EXPECT_EQ(length(Length::content()), std::nullopt);

  EXPECT_EQ(percent_of(25, 200), "12.5%");
  // A zero or negative reference cannot give a percentage and falls back to pixels.
  EXPECT_EQ(percent_of(25, 0), "25px");
  EXPECT_EQ(percent_of(25, -1), "25px");
}

TEST(ExportCssValues, ColourForms) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    el::Color c;
    std::string want;
  };
  // Alpha does not go through the sRGB curve: 0.5 gives 128, hex 80. An alpha of 2 is clamped to
  // opaque, so that case has six digits.
  const Case cases[] = {
      {{1, 1, 1, 1}, "#ffffff"},
      {{0, 0, 0, 0.5f}, "#00000080"},
      {{0.5f, 0.5f, 0.5f, 1}, "#bcbcbc"},    // linear 0.5 is sRGB 188
      {{0.002f, 0, 0, 1}, "#070000"},        // linear part of the curve: 0.002 x 12.92 x 255 = 6.59
      {{2, -1, nan, 2}, "#ff0000"},          // clamped; NaN as 0
      {{0, 0, 0, 0}, "#00000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(hex_color(c.c), c.want);
}

TEST(ExportCssValues, KebabEdgesAndFades) {
  EXPECT_EQ(kebab_case("FlexStart"), "flex-start");
  EXPECT_EQ(kebab_case("SpaceBetween"), "space-between");
  EXPECT_EQ(kebab_case("row"), "row");

  const auto p = [](float v) { return Length::points(v); };
  EXPECT_EQ(edge_shorthand(p(4), p(8), p(4), p(8)), "4px 8px");
  // Equal left and right sides are not enough for the two-value form; top and bottom differ here,
  // and a three-value form is never used.
  EXPECT_EQ(edge_shorthand(p(4), p(8), p(2), p(8)), "4px 8px 2px 8px");
  EXPECT_EQ(edge_shorthand(p(6), p(6), p(6), p(6)), "6px");
  EXPECT_EQ(edge_shorthand(p(0), p(0), p(0), p(0)), std::nullopt);
  EXPECT_EQ(edge_shorthand(Length::fr(1), p(0), p(0), p(0)), std::nullopt);  // no form counts as "0"
  EXPECT_EQ(edge_shorthand(p(0), Length::percent(0.1f), p(0), p(0)), "0 10% 0 0");

  EXPECT_EQ(fade_mask("right", 12, 0), "linear-gradient(to right,transparent 0,#000 12px,#000 100%)");
  // The negative end fades over 8 points just as a positive one would.
  EXPECT_EQ(fade_mask("bottom", 0, -8), "linear-gradient(to bottom,#000 0,#000 calc(100% - 8px),transparent 100%)");
  EXPECT_EQ(fade_mask("right", 0, 0), std::nullopt);

  EXPECT_EQ(default_value("display"), "flex");
  EXPECT_EQ(default_value("flex-shrink"), "1");
  EXPECT_EQ(default_value("backdrop-filter"), "none");
  // Properties outside the table give "unset".
  EXPECT_EQ(default_value("width"), "unset");
  EXPECT_EQ(default_value("font-size"), "unset");
}

}  // namespace
}  // namespace kelp::export_::css
