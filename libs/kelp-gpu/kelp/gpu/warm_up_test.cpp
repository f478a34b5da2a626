#include "kelp/gpu/warm_up.h"

#include <gtest/gtest.h>

#include "kelp/gpu/testing/gpu_test.h"
#include "kelp/render/renderer.h"

namespace kelp::gpu {
namespace {

// A window that sets up its device while the warm-up still runs waits for it and
// draws with the instance it made.
TEST(GpuWarmUp, ADeviceMadeMeanwhileUsesTheSameInstance) {
  std::optional<std::expected<GpuContext, std::string>> made;
  {
    const GpuWarmUp warm_up;
    made = init(shared(), nullptr, 0, 0, false);
  }
  ASSERT_TRUE(made->has_value()) << made->error();
  EXPECT_EQ((*made)->instance, shared());
  EXPECT_EQ((*made)->device->instance_ref(), shared());
  bool done = false;
  (*made)->device->submit(vk::Device::Work{});
  (*made)->device->after_submitted_work([&](vk::WorkResult r) { done = r == vk::WorkResult::Done; });
  (*made)->device->poll(true);
  EXPECT_TRUE(done);
}

// Given the windows' format, the warm-up opens the device a window asking meanwhile
// gets as the shared context, and a renderer made on it right away draws its first
// frame, plain and in a layer, with the pipelines the warm-up compiles. The context goes
// with its last holder.
TEST(GpuWarmUp, WithAFormatItSharesADeviceThatWindowsDrawWith) {
  (void)testing::context();  // validation messages fail the test from here on
  constexpr vk::TextureFormat kFormat = vk::TextureFormat::Rgba8Unorm;
  std::weak_ptr<vk::Device> device;
  {
    const GpuWarmUp warm_up(kFormat);
    const SharedContext context = shared_context();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->instance, shared());
    device = context->device;
    render::Renderer renderer(*context, kFormat);
    render::FrameResources resources;
    const std::vector<draw::Instance> frame{
        draw::Instance{.rect = {0, 0, 16, 16}, .fill = {0, 0, 0, 0.5f}, .params = {0, 8, 0, 0},
                       .clip = draw::CLIP_UNBOUNDED},
        draw::Instance{.rect = {0, 0, 8, 8}, .fill = {1, 0, 0, 1}, .params = {0, 0, 0, 1}, .clip = draw::CLIP_UNBOUNDED},
        draw::Instance{.params = {0, 9, 0, 0}},
        draw::Instance{.rect = {20, 0, 4, 4}, .fill = {0, 1, 0, 1}, .params = {0, 0, 0, 1}, .clip = draw::CLIP_UNBOUNDED},
    };
    renderer.prepare(resources, frame, 32, 16);
    const OffscreenTarget target = renderer.offscreen_target(32, 16, kFormat);
    vk::CommandEncoder encoder(context->device, "frame");
    renderer.render(encoder, target.view, vk::LoadClear{});
    target.encode_copy(encoder);
    ASSERT_TRUE(renderer.submit(*context->queue, std::move(encoder)));
    const std::vector<std::uint8_t> pixels = target.read_pixels(*context);
    const auto at = [&](int x, int y) {
      const std::size_t i = (static_cast<std::size_t>(y) * 32 + x) * 4;
      return std::array<int, 4>{pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    };
    EXPECT_NEAR(at(2, 2)[0], 128, 1) << "the red square in the half-opaque layer";
    EXPECT_NEAR(at(2, 2)[3], 128, 1);
    EXPECT_EQ(at(21, 1), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(at(28, 12), (std::array<int, 4>{0, 0, 0, 0}));
  }
  EXPECT_EQ(shared_context(), nullptr) << "nothing holds the context once the warm-up and the renderer went";
  EXPECT_TRUE(device.expired());
}

}  // namespace
}  // namespace kelp::gpu
