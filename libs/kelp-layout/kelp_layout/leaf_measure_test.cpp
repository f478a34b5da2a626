/*
 * Checks the text measuring rules with hand-worked figures: rounding to device pixels, the wrap
 * width for each kind of query, the caps from width and line limits, and piece widths from a
 * shared table. The tests build the laid-out figures by hand, so no text system is needed.
 */
#include "kelp_layout/leaf_measure.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelp_layout::leaf {
namespace {

using Kind = AvailableSpace::Kind;

TEST(LeafMeasure, WidthsAndHeightsRoundToDevicePixels) {
  struct WidthCase {
    float device, scale, points;
  };
  // 100.0005 less a thousandth rounds up to 100, but 100.002 still exceeds 100 and becomes 101. At
  // scale 2, 201 device pixels stay whole and give 100.5 points.
  for (WidthCase c : std::vector<WidthCase>{{100.0005f, 1, 100}, {100.002f, 1, 101}, {201, 2, 100.5f}, {-3, 1, 0}}) {
    EXPECT_FLOAT_EQ(text_width_points(c.device, c.scale), c.points) << c.device;
  }
  struct HeightCase {
    float explicit_line, font, laid_out, scale;
    bool fractional;
    float points;
  };
  // The first row's line height of 35 device pixels beats the laid-out 20. In the fractional row
  // 12.5078125 * 64 = 800.5 rounds to 801, which is 12.5 + 1/64.
  for (HeightCase c : std::vector<HeightCase>{{0, 14, 20, 2, false, 17.5f},
                                              {0, 14, 40, 2, false, 20},
                                              {20, 14, 10.3f, 1, false, 20},
                                              {0, 10, 12.5078125f, 1, true, 12.5f + 1.0f / 64},
                                              {0, 10, 13.2f, 1, false, 14}}) {
    EXPECT_FLOAT_EQ(text_height_points(c.explicit_line, c.font, c.laid_out, c.scale, c.fractional), c.points)
        << c.font << " " << c.laid_out;
  }
}

TEST(LeafMeasure, WrapWidthFollowsTheQuery) {
  struct Case {
    bool wraps;
    std::optional<float> known;
    AvailableSpace avail;
    std::optional<float> device;
  };
  const std::vector<Case> cases{
      {false, 50.0f, AvailableSpace::definite(80), std::nullopt},  // never wraps without the option
      {true, 50.0f, AvailableSpace::definite(80), 100.0f},         // the known width wins
      {true, std::nullopt, AvailableSpace::definite(80), 160.0f},
      {true, std::nullopt, AvailableSpace::min_content(), 0.0f},
      {true, std::nullopt, AvailableSpace::max_content(), std::nullopt},
      {true, std::nullopt, AvailableSpace::definite(-4), 0.0f},
  };
  for (const Case& c : cases) {
    // Scale 2 turns 80 points into 160 pixels. Comparing the optionals keeps a wrap width of 0
    // distinct from no wrapping.
    EXPECT_EQ(wrap_width(c.wraps, c.known, c.avail, 2), c.device) << c.wraps << " " << int(c.avail.kind);
  }
}

TEST(LeafMeasure, WidthLimitAndLineLimit) {
  const LaidOut wrapped{.width = 90.5f, .height = 60, .lines = 3, .limit_bottom = 39.2f};
  const LaidOut one_line{.width = 300, .height = 60, .lines = 3};
  struct Case {
    TextRules rules;
    AvailableSpace avail;
    float width, height;
  };
  // A 16-point font gives a 20-pixel line, below the laid-out 60, so only the line limit lowers a
  // height here: 39.2 rounds up to 40.
  const std::vector<Case> cases{
      // One line: the full single-line width, no cap without a limiting option.
      {{.wraps = false, .font_size = 16}, AvailableSpace::definite(120), 300, 60},
      // Truncating: capped to the definite offer.
      {{.wraps = false, .width_limited = true, .font_size = 16}, AvailableSpace::definite(120), 120, 60},
      // Not capped by an offer that is not definite.
      {{.wraps = false, .width_limited = true, .font_size = 16}, AvailableSpace::max_content(), 300, 60},
      // Wrapping: the wrapped width; a line limit of 2 cuts the height at line 2's bottom.
      {{.wraps = true, .line_limit = 2, .font_size = 16}, AvailableSpace::definite(80), 80, 40},
      {{.wraps = true, .line_limit = 3, .font_size = 16}, AvailableSpace::definite(100), 91, 60},
  };
  for (const Case& c : cases) {
    LaidOut laid = c.rules.wraps ? wrapped : one_line;
    // Only the limit of 2 is below the three lines laid out, so the other cases carry no limit
    // bottom.
    if (c.rules.line_limit != 2) laid.limit_bottom.reset();
    EXPECT_FLOAT_EQ(measured_width(laid, c.rules, std::nullopt, c.avail, 1), c.width) << c.rules.line_limit;
    EXPECT_FLOAT_EQ(measured_height(laid, c.rules, 1), c.height) << c.rules.line_limit;
  }
}

TEST(LeafMeasure, SharedPieceWidthBySortedKey) {
  // Key 9 would get (64 - 70) / 2 = -3, which is raised to 0. Key 12 has no next entry, and the
  // search for 7 lands on 9, so both give none.
  const std::vector<SharedEntry> entries{{2, 0}, {5, 30}, {9, 70}, {12, 64}};
  struct Case {
    std::uint32_t key;
    std::optional<float> width;
  };
  for (Case c : std::vector<Case>{{2, 15.0f}, {5, 20.0f}, {9, 0.0f}, {12, std::nullopt}, {7, std::nullopt}}) {
    EXPECT_EQ(shared_piece_width(entries, c.key, 2), c.width) << c.key;
  }
}

}  // namespace
}  // namespace kelp_layout::leaf
