/*
 * Runs to_physical over a table of sizes and scales.
 */
#include "kelp/platform/geometry.h"

#include <gtest/gtest.h>

namespace kelp::platform {
namespace {

TEST(ToPhysical, ScalesPointsAndKeepsPixels) {
  // The rows cover rounding both ways, a negative width giving 0, 2e12 clamped to the 32-bit
  // maximum, and physical pixels ignoring the scale.
  const struct {
    Size size;
    double scale;
    PhysicalSize expected;
  } cases[] = {
      {LogicalSize{420, 400}, 1.0, {420, 400}},
      {LogicalSize{420, 400}, 1.5, {630, 600}},
      {LogicalSize{100.4, 100.6}, 1.0, {100, 101}},
      {LogicalSize{-5, 0}, 2.0, {0, 0}},
      {LogicalSize{1e12, 1}, 2.0, {4294967295u, 2}},
      {PhysicalSize{333, 77}, 2.0, {333, 77}},
  };
  for (const auto& c : cases) EXPECT_EQ(to_physical(c.size, c.scale), c.expected);
}

}  // namespace
}  // namespace kelp::platform
