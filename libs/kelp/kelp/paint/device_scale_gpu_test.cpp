// The same text painted at device scale 1 and 2 and drawn by the uber pipeline: at 2 the
// glyphs cover twice the pixels each way, because the layout already carries the scale.
#include <gtest/gtest.h>

#include <algorithm>

#include "kelp/gpu/shaders/testing/uber_draw.h"
#include "kelp/paint/text_content.h"
#include "kelp/text/layout.h"
#include "kelp/text/text_cx.h"

namespace kelp::paint {
namespace {

// Bounds of the drawn pixels, with x1 and y1 exclusive. The starting values are inverted so that
// the first pixel replaces all four. If nothing was drawn, width() wraps around to 1, which the
// test's minimum width rejects.
struct Ink {
  std::uint32_t x0 = UINT32_MAX, y0 = UINT32_MAX, x1 = 0, y1 = 0;
  std::uint32_t width() const { return x1 - x0; }
  std::uint32_t height() const { return y1 - y0; }
};

// Lays out, paints and draws the text at the given scale, then scans the result for ink. The boxes
// and the target grow with the scale: 120 by 40 pixels at 1 become 240 by 80 at 2.
Ink painted_ink(float device_scale) {
  text::TextCx cx({}, "Inter", "Inter");
  text::TextStyle style;
  style.font_size = 16;
  const TextContent t{.layout = text::layout_plain(cx, "Hello", {}, style, 0, device_scale, text::unbounded),
                      .color = {1, 1, 1, 1},
                      .style = style};
  std::vector<render::Instance> instances;
  ContentFrame frame{.instances = &instances, .device_scale = device_scale, .text = &cx};
  ContentParams p;
  p.content_box = {4 * device_scale, 4 * device_scale, 200 * device_scale, 40 * device_scale};
  p.sizing_box = p.content_box;
  std::uint32_t glyphs = 0;
  content(frame, ContentNode{.text = &t}, p, glyphs);
  EXPECT_EQ(glyphs, 5u);
  gpu::shaders::testing::UberScene scene{.width = static_cast<std::uint32_t>(120 * device_scale),
                                         .height = static_cast<std::uint32_t>(40 * device_scale),
                                         .instances = instances};
  scene.atlas = cx.atlas.page(0).pixels;
  const auto px = gpu::shaders::testing::draw(scene);
  Ink ink;
  for (std::uint32_t y = 0; y < px.height; ++y) {
    for (std::uint32_t x = 0; x < px.width; ++x) {
      // Pixels under half alpha are ignored, so faint antialiased edges do not widen the bounds.
      if (px.at(x, y)[3] < 0.5f) continue;
      ink = {std::min(ink.x0, x), std::min(ink.y0, y), std::max(ink.x1, x + 1), std::max(ink.y1, y + 1)};
    }
  }
  return ink;
}

TEST(DeviceScale, TextDrawnAtTwiceTheScaleCoversTwiceThePixels) {
  const Ink one = painted_ink(1);
  const Ink two = painted_ink(2);
  // Guards the comparisons below, which a blank drawing could otherwise pass.
  ASSERT_GT(one.width(), 20u);
  // Glyph edges land on different pixels at each scale, so two pixels of slack are allowed.
  EXPECT_NEAR(two.width(), 2.0 * one.width(), 2.0);
  EXPECT_NEAR(two.height(), 2.0 * one.height(), 2.0);
  EXPECT_NEAR(two.x0, 2.0 * one.x0, 2.0);
}

}  // namespace
}  // namespace kelp::paint
