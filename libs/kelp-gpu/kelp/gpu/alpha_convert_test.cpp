/*
 * Checks the conversion by reading pixels back from an offscreen surface, and checks when resize()
 * replaces the composition. Both tests need a working GPU context.
 */
#include "kelp/gpu/alpha_convert.h"

#include <gtest/gtest.h>

#include "kelp/gpu/testing/gpu_test.h"

namespace kelp::gpu {
namespace {

// Colours divided by alpha; uncovered pixels transparent black whatever they held.
TEST(AlphaConvert, StraightAlphaFromPremultiplied) {
  const GpuContext& ctx = testing::context();
  AlphaConvert convert(ctx.device, vk::TextureFormat::Rgba8Unorm, 4, 2);
  const OffscreenTarget surface = offscreen_target(ctx, 4, 2, vk::TextureFormat::Rgba8Unorm);
  struct Case {
    vk::Color premultiplied;
    std::array<int, 4> straight;
  };
  // Half-transparent red is stored as 0.25 and must come out as 0.25 / 0.5 = 0.5, about 128 of
  // 255. With alpha 0 there is nothing to divide by, and the result must be all zero; with alpha 1
  // the colours stay, so 0.2 gives 51.
  for (const Case c : {Case{{0.25, 0, 0, 0.5}, {128, 0, 0, 128}}, Case{{0.3, 0.2, 0.1, 0}, {0, 0, 0, 0}},
                       Case{{0.2, 0.4, 0.6, 1}, {51, 102, 153, 255}}}) {
    vk::CommandEncoder encoder(ctx.device, "frame");
    encoder.begin_render_pass({.label = "frame", .view = convert.composition(), .load = vk::LoadClear{c.premultiplied}})
        .end();
    convert.run(encoder, surface.view);
    surface.encode_copy(encoder);
    ASSERT_TRUE(ctx.queue->submit(encoder.finish()));
    const auto pixels = surface.read_pixels(ctx);
    // The clear makes all pixels alike, so the four bytes of the first one are enough; the
    // tolerance of 1 absorbs 8-bit rounding.
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(pixels[static_cast<std::size_t>(k)], c.straight[static_cast<std::size_t>(k)], 1);
  }
}

TEST(AlphaConvert, ResizeKeepsAtLeastOnePixelAndIgnoresTheSameSize) {
  const GpuContext& ctx = testing::context();
  AlphaConvert convert(ctx.device, vk::TextureFormat::Rgba8Unorm, 8, 8);
  // Holding this share keeps the old view alive, so the new one cannot reuse its address and
  // compare equal by chance.
  const auto before = convert.composition();
  convert.resize(8, 8);
  EXPECT_EQ(convert.composition(), before);
  convert.resize(0, 0);
  EXPECT_NE(convert.composition(), before);
  EXPECT_EQ(convert.composition()->texture()->width(), 1u);
  EXPECT_EQ(convert.composition()->texture()->height(), 1u);
  EXPECT_EQ(convert.composition()->texture()->label(), "premultiplied composition");
}

}  // namespace
}  // namespace kelp::gpu
