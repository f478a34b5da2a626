#include "kelp/render/surface_frame.h"

#include <gtest/gtest.h>

#include "kelp/gpu/testing/gpu_test.h"

namespace kelp::render {
namespace {

// A frame of one half-transparent red box over a transparent clear, drawn for a
// surface with and without the straight-alpha pass and read back from the target.
std::array<int, 4> drawn_pixel(bool straight_alpha) {
  const gpu::GpuContext& ctx = gpu::testing::context();
  constexpr std::uint32_t W = 16, H = 8;
  Renderer renderer(ctx, vk::TextureFormat::Rgba8Unorm);
  FrameResources resources;
  // Premultiplied: straight red 0.5 at alpha 0.5.
  const std::vector<draw::Instance> frame{
      draw::Instance{.rect = {0, 0, 8, 8}, .fill = {0.25f, 0, 0, 0.5f}, .params = {0, 0, 0, 1}, .clip = draw::CLIP_UNBOUNDED}};
  renderer.prepare(resources, frame, W, H);
  const gpu::OffscreenTarget target = renderer.offscreen_target(W, H, vk::TextureFormat::Rgba8Unorm);
  std::optional<gpu::AlphaConvert> straight;
  if (straight_alpha) straight.emplace(ctx.device, vk::TextureFormat::Rgba8Unorm, W, H);
  vk::CommandEncoder encoder(ctx.device, "frame");
  render_for_surface(renderer, encoder, target.view, straight ? &*straight : nullptr, {0, 0, 0, 0});
  target.encode_copy(encoder);
  EXPECT_TRUE(renderer.submit(*ctx.queue, std::move(encoder)));
  const std::vector<std::uint8_t> pixels = target.read_pixels(ctx);
  const std::size_t i = (std::size_t{4} * W + 4) * 4;  // inside the box
  const std::size_t outside = (std::size_t{4} * W + 12) * 4;
  EXPECT_EQ(pixels[outside + 3], 0) << "the clear stays transparent";
  return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

TEST(SurfaceFrame, AStraightAlphaSurfaceGetsColoursDividedByAlpha) {
  struct Case {
    bool straight_alpha;
    std::array<int, 4> pixel;
  };
  for (const Case& c : {Case{false, {64, 0, 0, 128}}, Case{true, {128, 0, 0, 128}}}) {
    const std::array<int, 4> got = drawn_pixel(c.straight_alpha);
    for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(got[k], c.pixel[k], 1) << "straight " << c.straight_alpha << " channel " << k;
  }
}

}  // namespace
}  // namespace kelp::render
