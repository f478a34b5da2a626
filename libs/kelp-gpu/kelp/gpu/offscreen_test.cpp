/*
 * Checks the row padding by numbers, then sends a clear colour through the whole path of drawing,
 * copying, submitting and reading back.
 */
#include "kelp/gpu/offscreen.h"

#include <gtest/gtest.h>

#include "kelp/gpu/testing/gpu_test.h"

namespace kelp::gpu {
namespace {

TEST(Offscreen, PaddedRowIsWidthInWholeBlocksOf256Bytes) {
  struct Case {
    std::uint32_t width;
    std::uint32_t padded;
  };
  // Width 64 fills 256 bytes exactly, and one pixel more starts a second block.
  for (const Case c : {Case{1, 256}, Case{64, 256}, Case{65, 512}, Case{1280, 5120}}) {
    EXPECT_EQ(padded_bytes_per_row(c.width), c.padded) << c.width;
  }
}

// A clear rendered into an offscreen target comes back row by row without padding,
// for widths that need none and widths that do.
TEST(Offscreen, ClearIsReadBackThroughPaddedRows) {
  const GpuContext& ctx = testing::context();
  for (const std::uint32_t width : {64u, 65u, 3u}) {
    const OffscreenTarget target = offscreen_target(ctx, width, 5, vk::TextureFormat::Rgba8Unorm);
    EXPECT_EQ(target.readback->size(), static_cast<std::uint64_t>(target.padded_bytes_per_row) * 5);
    vk::CommandEncoder encoder(ctx.device, "test");
    {
      // The inner scope ends the render pass before the copy is recorded into the same encoder.
      vk::RenderPass pass = encoder.begin_render_pass({
          .label = "frame",
          .view = target.view,
          .load = vk::LoadClear{{1.0, 0.5, 0.0, 1.0}},
      });
    }
    target.encode_copy(encoder);
    ASSERT_TRUE(ctx.queue->submit(encoder.finish()));
    const auto pixels = target.read_pixels(ctx);
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(width) * 5 * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
      ASSERT_EQ(pixels[i], 255);
      // Half of 255 is 127.5, which may be rounded either way, so 127 and 128 both pass.
      ASSERT_NEAR(pixels[i + 1], 128, 1);
      ASSERT_EQ(pixels[i + 2], 0);
      ASSERT_EQ(pixels[i + 3], 255);
    }
  }
}

}  // namespace
}  // namespace kelp::gpu
