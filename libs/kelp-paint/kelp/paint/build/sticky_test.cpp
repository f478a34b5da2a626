/*
 * Checks the sticky shift and the header fade against tables of hand-computed results, including
 * infinite and NaN bounds and a zero fade length.
 */
#include "kelp/paint/build/sticky.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kelp::paint::build {
namespace {

// In the second case the pull to the inset is 0 + 8 + 20 = 28, but the box leaves only 30 - 20 =
// 10, so 10 wins. With a NaN viewport edge the box's room alone decides: 100 - 60 = 40.
TEST(StickyShift, ShiftsAgainstTheEdgeWithinTheContainingBox) {
  const float inf = INFINITY;
  struct Case {
    const char* what;
    StickyPlacement spec;
    ContentBounds b;
    StickyExtent e;
    float want;
  } cases[] = {
      {"pulled down to the inset", {8, StickyEdge::Top, 0}, {.view_top = 0}, {.top = -20, .height = 40}, 28},
      {"stops at the end of its box", {8, StickyEdge::Top, 0}, {.view_top = 0, .inner_bottom = 30},
       {.top = -20, .height = 40}, 10},
      {"below the viewport top", {8, StickyEdge::Top, 0}, {.view_top = 0}, {.top = 50, .height = 40}, 0},
      {"bottom sticky", {0, StickyEdge::Bottom, 0}, {.view_bottom = 100}, {.top = 120, .height = 20}, -40},
      {"bottom sticky never down", {0, StickyEdge::Bottom, 0}, {.view_bottom = 100}, {.top = 10, .height = 20}, 0},
      {"far edge inset", {0, StickyEdge::Top, 1}, {.view_top = 0}, {.top = -100, .height = 40}, 60},
      {"viewport edge not a number", {8, StickyEdge::Top, 0}, {.view_top = NAN, .inner_bottom = 100},
       {.top = 20, .height = 40}, 40},
      {"root bounds", {8, StickyEdge::Top, 0}, {}, {.top = -20, .height = 40}, 0},
      {"left edge", {4, StickyEdge::Left, 0}, {.view_left = 0, .inner_right = inf}, {.left = -10, .width = 30}, 14},
  };
  // Exact equality works because the finite inputs are small whole numbers, which floats add
  // without rounding.
  for (const Case& c : cases) EXPECT_EQ(sticky_shift(c.spec, c.b, c.e), c.want) << c.what;
}

// Stuck top 0 and distance 40 are fixed: a next top of 55 gives (55 - 40) / 30 = 0.5.
TEST(StickyShift, HandOverFadeWhileTheNextHeaderPushesIn) {
  struct Case {
    float next_top;
    float length;
    float want;
  } cases[] = {{100, 30, 1}, {55, 30, 0.5f}, {40, 30, 0}, {20, 30, 0}, {40.0005f, 0, 0.5f}};
  // The tolerance covers the zero-length case, where rounding 40.0005 to a float is magnified a
  // thousandfold by the 0.001 divisor.
  for (const Case& c : cases) EXPECT_NEAR(handoff_factor(c.next_top, 0, 40, c.length), c.want, 1e-3f) << c.next_top;
}

}  // namespace
}  // namespace kelp::paint::build
