// Which GPU device a window draws with, on a real X server (Xvfb) with lavapipe and
// validation on: the parked bundle of a closed overlay is taken over, and a window made
// anew after it went away keeps drawing on the device its renderer was made on.
#include <gtest/gtest.h>

#include <chrono>

#include "kelp/gpu/testing/gpu_test.h"
#include "kelp/render/warm.h"
#include "kelp/windows/testing/window_run.h"
#include "kelp/windows/window/host.h"

namespace kelp::windows {
namespace {

using testing::WindowRun;

WindowSpec spec_of(bool destroy_when_hidden) {
  WindowSpec spec;
  spec.key = "main";
  spec.title = "Talvo test";
  spec.size = Points{200, 120};
  spec.min_size = Points{100, 80};
  spec.destroy_when_hidden = destroy_when_hidden;
  return spec;
}

TEST(WindowGpu, ANewWindowTakesOverTheParkedBundleOfAClosedOverlay) {
  const gpu::GpuContext& ctx = gpu::testing::context();
  auto parked = std::make_unique<render::Renderer>(ctx, gpu::vk::TextureFormat::Bgra8UnormSrgb);
  const render::Renderer* parked_renderer = parked.get();
  render::warm::park(ctx, std::move(parked), std::chrono::seconds(300), std::chrono::nanoseconds(0));

  WindowRun run(spec_of(false));
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
  const WindowHost& host = *run.host();
  EXPECT_EQ(host.renderer(), parked_renderer);
  ASSERT_TRUE(host.gpu_context());
  EXPECT_EQ(host.gpu_context()->device, ctx.device);
  EXPECT_EQ(host.swapchain()->context().device, ctx.device);
  EXPECT_FALSE(render::warm::take()) << "the bundle left the parking slot";
  EXPECT_GE(host.presented_frames(), 1u);
}

TEST(WindowGpu, AWindowMadeAnewDrawsOnTheDeviceItsRendererWasMadeOn) {
  WindowRun run(spec_of(true));
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
  WindowHost& host = *run.host();
  const render::Renderer* renderer = host.renderer();
  ASSERT_TRUE(host.gpu_context());
  const std::shared_ptr<gpu::vk::Device> device = host.gpu_context()->device;

  // Hidden, the window and its surface go; shown again, both are made anew.
  host.hide();
  EXPECT_EQ(host.window(), nullptr);
  const std::uint64_t presented = host.presented_frames();
  LoopView view(run.loop());
  host.show(view);
  ASSERT_TRUE(run.until([&] { return host.window() && host.presented_frames() > presented && host.idle(); }));
  EXPECT_EQ(host.renderer(), renderer);
  EXPECT_EQ(host.gpu_context()->device, device);
  EXPECT_EQ(host.swapchain()->context().device, device);
}

}  // namespace
}  // namespace kelp::windows
