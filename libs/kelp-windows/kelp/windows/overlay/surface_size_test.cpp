/*
 * Pins down the size arithmetic at its edges: rounding, clamping at both ends, the smallest scale
 * step and sides left at zero. Each pixel case runs through both conversions, whose results differ
 * only where a side would fall below one pixel.
 */
#include "kelp/windows/overlay/surface_size.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kelp::windows::overlay {
namespace {

TEST(OverlaySurfaceSize, PointsTimesScaleInWholePixels) {
  struct Case {
    const char* name;
    Size points;
    float scale;
    PhysicalSize configured, resized;
  };
  // At 1.25 the pill's 440 x 112 points give 550 x 140 pixels. In the huge case 3e9 times 2 is
  // 6e9, past the 32-bit range, so the width stops at 4294967295.
  const std::vector<Case> cases = {
      {"the pill at 1.25", {440, 112}, 1.25f, {550, 140}, {550, 140}},
      {"halves away from zero", {2.5f, 0.5f}, 1, {3, 1}, {3, 1}},
      {"zero", {0, 0.2f}, 1, {0, 0}, {1, 1}},
      {"negative", {-10, 4}, 1, {0, 4}, {1, 4}},
      {"huge", {3e9f, 1}, 2, {4294967295u, 2}, {4294967295u, 2}},
      {"no scale yet", {440, 112}, 0, {0, 0}, {1, 1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(configured_size(c.points, c.scale), c.configured) << c.name;
    EXPECT_EQ(resized_size(c.points, c.scale), c.resized) << c.name;
  }
}

TEST(OverlaySurfaceSize, OnlyARealScaleChangeCounts) {
  struct Case {
    float stored, next;
    bool changed;
  };
  // The next float after 0.5 is half a machine epsilon away, which is too little to count.
  const std::vector<Case> cases = {
      {0.5f, std::nextafter(0.5f, 1.0f), false},
      {1, 2, true},
      {0, 1, true},
      {2, 2, false},
  };
  for (const auto& c : cases) EXPECT_EQ(scale_changed(c.stored, c.next), c.changed) << c.stored << " -> " << c.next;
}

TEST(OverlaySurfaceSize, AZeroSideOfAConfigurationKeepsTheCurrentOne) {
  // Each side is judged alone: the zero width keeps 440 while the height moves from 112 to 120.
  EXPECT_EQ(configured_points({440, 112}, 0, 120), (Size{440, 120}));
  EXPECT_EQ(configured_points({440, 112}, 500, 0), (Size{500, 112}));
  EXPECT_EQ(configured_points({440, 112}, 0, 0), (Size{440, 112}));
}

}  // namespace
}  // namespace kelp::windows::overlay
