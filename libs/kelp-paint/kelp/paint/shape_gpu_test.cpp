// Shapes and waves drawn by the uber pipeline: a concave fill's triangles cover every
// interior pixel exactly once, a closed stroke rings it, and zigzag columns land on
// their pixels.
#include <gtest/gtest.h>

#include "kelp/gpu/shaders/testing/uber_draw.h"
#include "kelp/paint/shape.h"
#include "kelp/paint/zigzag.h"

namespace kelp::paint {
namespace {

using gpu::shaders::testing::draw;
using gpu::shaders::testing::UberScene;

constexpr float kByte = 1.0f / 255.0f;

TEST(ShapeGpu, ConcaveFillCoversItsInteriorOnce) {
  // An L: its triangulation has interior edges that neighbours share.
  const std::vector<el::Point> l = {{0, 0}, {20, 0}, {20, 8}, {8, 8}, {8, 20}, {0, 20}};
  const std::vector<el::ShapeItem> items{el::Fill{l, {0, 0, 1, 0.5f}}};
  UberScene scene{.width = 32, .height = 32};
  shape::push_shape(scene.instances, items, {.origin_x = 4, .origin_y = 4, .scale_x = 1, .scale_y = 1}, false, {}, 1,
                    1);
  ASSERT_EQ(scene.instances.size(), 4u);
  const auto px = draw(scene);
  for (std::uint32_t y = 0; y < 32; ++y) {
    for (std::uint32_t x = 0; x < 32; ++x) {
      const float cx = x + 0.5f - 4, cy = y + 0.5f - 4;
      const bool inside = cx > 0 && cy > 0 && ((cx < 20 && cy < 8) || (cx < 8 && cy < 20));
      const bool outside = cx < -1 || cy < -1 || cx > 21 || cy > 21 || (cx > 9 && cy > 9);
      if (inside) {
        EXPECT_NEAR(px.at(x, y)[3], 0.5f, kByte) << x << ", " << y;
      } else if (outside) {
        EXPECT_EQ(px.at(x, y)[3], 0.0f) << x << ", " << y;
      }
    }
  }
}

TEST(ShapeGpu, ZigzagColumnsLandOnWholePixels) {
  UberScene scene{.width = 16, .height = 8};
  zigzag_columns(scene.instances, {.step = 1, .x0 = 2, .y0 = 2, .height = 1, .color = {1, 0, 0, 1}}, 0, 6);
  const auto px = draw(scene);
  const std::vector<std::uint32_t> tops = {2, 3, 4, 4, 3, 2};
  for (std::uint32_t i = 0; i < tops.size(); ++i) {
    for (std::uint32_t y = 0; y < 8; ++y) {
      EXPECT_EQ(px.at(2 + i, y)[3], y == tops[i] ? 1.0f : 0.0f) << "column " << i << " row " << y;
    }
  }
}

}  // namespace
}  // namespace kelp::paint
