/*
 * Runs shape_rects over a table of point rectangles and scales, covering rounding, clamping and
 * dropping, without needing an X connection.
 */
#include "kelp/windows/overlay/input_shape.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelp::windows::overlay {
namespace {

TEST(OverlayInputShape, PointsBecomeWholeServerPixels) {
  struct Case {
    const char* name;
    std::vector<PointRect> rects;
    float scale;
    std::vector<ShapeRect> expected;
  };
  // In "origin clamped" the left edge becomes -32768 and the right edge stays -39990, so the width
  // is -7222, clamped to 0. The row therefore expects no rectangle, whatever its height.
  const std::vector<Case> cases = {
      {"scale 1", {{10, 20, 110, 70}}, 1, {{10, 20, 100, 50}}},
      {"outward at 1.5", {{1, 1, 2, 2}}, 1.5f, {{1, 1, 2, 2}}},
      {"negative origin floors", {{-0.5f, -0.5f, 1, 1}}, 1, {{-1, -1, 2, 2}}},
      {"empty dropped", {{5, 5, 5, 9}, {0, 0, 3, 3}}, 1, {{0, 0, 3, 3}}},
      {"inverted dropped", {{9, 9, 5, 5}}, 1, {}},
      {"origin clamped", {{-40000, 40000, -39990, 40010}}, 1, {{-32768, 32767, 0, 0}}},
      {"extent clamped", {{0, 0, 70000, 1}}, 1, {{0, 0, 65535, 1}}},
  };
  for (const auto& c : cases) {
    // A clamped origin can leave a zero extent, which is dropped too.
    std::vector<ShapeRect> expected;
    for (const auto& r : c.expected) {
      if (r.width != 0 && r.height != 0) expected.push_back(r);
    }
    // The streamed name tells which row failed, since the rows share this one assertion.
    EXPECT_EQ(shape_rects(c.rects, c.scale), expected) << c.name;
  }
}

}  // namespace
}  // namespace kelp::windows::overlay
