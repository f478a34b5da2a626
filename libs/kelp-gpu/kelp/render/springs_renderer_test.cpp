/*
 * Checks on the GPU that a renderer built with spring tracks moves and fades instances by itself:
 * the instance list stays the same and only the spring time changes between frames. The first test
 * reads the pixels back and compares the box's centre with the motion segment sampled on the CPU.
 * The second expects prepare to abort when two instances meet a single spring id.
 */
#include <gtest/gtest.h>

#include "kelp/gpu/testing/float_target.h"
#include "kelp/gpu/testing/gpu_test.h"
#include "kelp/render/renderer.h"
#include "kelp_motion/spring.h"

namespace kelp::render {
namespace {

// Only the goal is set; the second box below relies on such a track giving that same value at
// every sampled time.
gpu::SpringTrack resting(float goal) { return {.goal = goal}; }

// A renderer made with spring tracks moves each instance by its node's x track and fades
// it by its opacity track (clamped to 0..1), sampled at the time it is given: the drawn
// box's centre lies where the motion engine puts it.
TEST(GpuSpringsRenderer, InstancesMoveAndFadeByTheirNodes) {
  const gpu::GpuContext& ctx = gpu::testing::context();
  const double start = 5000.25;
  const auto segment = kelp_motion::spring::segment(0.5f, 0.3f, start, -20.0f, 0.0f, 1.0f / 1024, 10.0f / 1024);
  gpu::GpuSprings springs;
  springs.nodes.push_back({.x = *gpu::spring_track(segment, 0), .y = resting(0), .opacity = resting(1.7f)});
  springs.nodes.push_back({.x = resting(0), .y = resting(0), .opacity = resting(0.5f)});
  springs.ids = {0, 1};
  Renderer renderer(ctx, vk::TextureFormat::Rgba32Float, springs);
  const std::vector<draw::Instance> frame{
      draw::Instance{.rect = {30, 2, 10, 4}, .fill = {1, 1, 1, 1}, .params = {0, 0, 0, 1}, .clip = draw::CLIP_UNBOUNDED},
      draw::Instance{.rect = {30, 10, 10, 4}, .fill = {1, 1, 1, 1}, .params = {0, 0, 0, 1}, .clip = draw::CLIP_UNBOUNDED},
  };
  FrameResources resources;
  for (const double dt : {0.0, 0.05, 0.12, 0.3, 2.0}) {
    renderer.set_spring_time(start + dt);
    renderer.prepare(resources, frame, 64, 16);
    const auto target = gpu::testing::float_target(ctx, 64, 16);
    vk::CommandEncoder encoder(ctx.device, "frame");
    renderer.render(encoder, target.view, vk::LoadClear{});
    const auto pixels = target.read(ctx, std::move(encoder));
    // Row 3 crosses only the first box (y 2 to 6). The summed red is its covered width, and the
    // sum weighted by pixel centres, divided by that, is its centre even when the edges fall
    // between pixels.
    double mass = 0, moment = 0;
    for (std::uint32_t x = 0; x < 64; ++x) {
      mass += pixels.at(x, 3)[0];
      moment += pixels.at(x, 3)[0] * (x + 0.5);
    }
    // The rect starts at x 30 and is 10 wide, so the centre without any offset is 35.
    const double want = 35.0 + segment.sample(start + dt).offset;
    EXPECT_NEAR(moment / mass, want, 0.01) << dt;
    EXPECT_NEAR(mass, 10.0, 0.01) << dt;  // opacity 1.7 clamps to 1
    EXPECT_EQ(pixels.at(35, 11)[0], 0.5f) << dt;
  }
}

TEST(GpuSpringsRendererDeathTest, EveryInstanceNeedsASpringId) {
  const gpu::GpuContext& ctx = gpu::testing::context();
  gpu::GpuSprings springs{.nodes = {gpu::SpringNode{}}, .ids = {0}};
  Renderer renderer(ctx, vk::TextureFormat::Rgba32Float, springs);
  FrameResources resources;
  const std::vector<draw::Instance> two(2, draw::Instance{.params = {0, 0, 0, 1}, .clip = draw::CLIP_UNBOUNDED});
  EXPECT_DEATH(renderer.prepare(resources, two, 8, 8), "left == right");
}

}  // namespace
}  // namespace kelp::render
