// The builder's properties resolved over the pieces of a text.
#include "kelp/text/para_props.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace kelp::text {
namespace {

// Runs a table of cases over a ten-byte text, checking the cuts, the values held by each piece and
// the lookup from byte to piece. A case with n cuts expects n - 1 sizes and line heights.
TEST(PropertyIntervals, EachPieceTakesTheRangesOverItInOrder) {
  struct Case {
    const char* what;
    std::vector<Property> defaults;
    std::vector<RangedProperty> ranged;
    std::vector<InlineBoxSpec> boxes;
    std::vector<std::uint32_t> cuts;
    std::vector<float> sizes;
    std::vector<std::optional<float>> line_heights;  // at scale 2
  };
  // Without defaults the size is 16. The line heights are worked out at scale 2: relative 1.5 at
  // size 10 gives 30, absolute 12 gives 24, and relative 2 at size 16 gives 64. These values are
  // exact in binary floating point, so plain equality is enough.
  const Case cases[] = {
      {"no ranges: one piece of the defaults", {prop::Size{12}}, {}, {}, {0, 10}, {12}, {std::nullopt}},
      {"a range cuts the text", {}, {{.p = prop::Size{20}, .start = 2, .end = 5}}, {}, {0, 2, 5, 10},
       {16, 20, 16}, {std::nullopt, std::nullopt, std::nullopt}},
      {"a range past the end ends with the text", {}, {{.p = prop::Size{30}, .start = 4, .end = 50}}, {},
       {0, 4, 10}, {16, 30}, {std::nullopt, std::nullopt}},
      {"the later of two ranges wins where they overlap", {},
       {{.p = prop::Size{20}, .start = 0, .end = 6}, {.p = prop::Size{30}, .start = 3, .end = 10}}, {},
       {0, 3, 6, 10}, {20, 30, 30}, {std::nullopt, std::nullopt, std::nullopt}},
      {"a range past the end adds nothing", {}, {{.p = prop::Size{30}, .start = 12, .end = 15}}, {}, {0, 10}, {16},
       {std::nullopt}},
      {"a range inside another takes its middle", {},
       {{.p = prop::Size{20}, .start = 0, .end = 10}, {.p = prop::Size{30}, .start = 4, .end = 6}}, {},
       {0, 4, 6, 10}, {20, 30, 20}, {std::nullopt, std::nullopt, std::nullopt}},
      {"a box cuts the text", {}, {}, {{.object = 0, .edge = BoxEdge::trailing, .index = 7, .width = 5}}, {0, 7, 10}, {16, 16},
       {std::nullopt, std::nullopt}},
      {"a relative height replaces an absolute one", {prop::Size{10}, prop::LineHeightAbsolute{12}},
       {{.p = prop::LineHeightRelative{1.5f}, .start = 0, .end = 5}}, {}, {0, 5, 10}, {10, 10}, {30.0f, 24.0f}},
      {"an absolute height replaces a relative one", {prop::LineHeightRelative{2}},
       {{.p = prop::LineHeightAbsolute{9}, .start = 5, .end = 10}}, {}, {0, 5, 10}, {16, 16}, {64.0f, 18.0f}},
      {"a height that is not positive is the font's", {prop::LineHeightAbsolute{0}},
       {{.p = prop::LineHeightRelative{-1}, .start = 0, .end = 5}}, {}, {0, 5, 10}, {16, 16},
       {std::nullopt, std::nullopt}},
  };
  const std::uint32_t length = 10;
  for (const Case& c : cases) {
    // Defaults go in through the base and ranges on top, so a range overrides a default even when
    // they ask for different kinds of line height.
    const PropertyIntervals intervals = property_intervals(length, resolve_props(c.defaults), c.ranged, c.boxes);
    EXPECT_EQ(intervals.cuts, c.cuts) << c.what;
    std::vector<float> sizes;
    std::vector<std::optional<float>> line_heights;
    for (const ResolvedProps& p : intervals.props) {
      sizes.push_back(p.size);
      // Asking through asked_line_height, rather than reading the variant, also covers the cases
      // where nothing or a height that is not positive was asked for.
      line_heights.push_back(asked_line_height(p, 2));
    }
    EXPECT_EQ(sizes, c.sizes) << c.what;
    EXPECT_EQ(line_heights, c.line_heights) << c.what;
    // Every byte finds the piece it lies in; past the end, the last piece.
    for (std::size_t k = 0; k + 1 < intervals.cuts.size(); ++k) {
      // The end is left out because a cut belongs to the piece it starts: with cuts 0, 4, 10, byte
      // 3 is in piece 0 and byte 4 in piece 1.
      for (std::uint32_t byte = intervals.cuts[k]; byte < intervals.cuts[k + 1]; ++byte) {
        EXPECT_EQ(intervals.at(byte), k) << c.what << " at " << byte;
      }
    }
    // Byte 15 lies beyond the final cut, so the search alone would give an index one too high;
    // this checks the clamp in at().
    EXPECT_EQ(intervals.at(length + 5), intervals.props.size() - 1) << c.what;
  }
}

}  // namespace
}  // namespace kelp::text
