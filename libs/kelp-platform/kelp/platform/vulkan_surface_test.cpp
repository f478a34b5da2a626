/*
 * Checks window surfaces against a real X server and GPU: a presented colour must show up in the
 * window's pixels, premultiplied alpha must depend on the window's transparency, and a null window
 * must be refused. The fixture starts a server and a loop for each test, and `shown` pumps that
 * loop until the window is asked to redraw. Pixels are read back over a separate connection, so
 * they are the server's view, not the client's.
 */
#include "kelp/platform/vulkan_surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "base/testing/xvfb.h"
#include "kelp/gpu/testing/gpu_test.h"
#include "kelp/platform/event_loop.h"
#include "kelp/platform/testing/clear_presenter.h"
#include "kelp/platform/testing/fake_input.h"
#include "kelp/platform/testing/recording_handler.h"

namespace kelp::platform {
namespace {

using testing::pump_until;
using testing::RecordingHandler;

class VulkanSurfaceOnX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the bodies can rely on
    // `loop_` being set.
    ASSERT_EQ(xvfb_.start(), "") << "the test needs its own X server";
    auto loop = create_event_loop();
    ASSERT_TRUE(loop) << loop.error().full();
    loop_ = std::move(*loop);
  }

  // A mapped window, once the server has exposed it.
  std::shared_ptr<PlatformWindow> shown(WindowAttributes attributes) {
    auto window = window::create_platform_window(*loop_, attributes);
    EXPECT_TRUE(window) << window.error().full();
    if (!window) return nullptr;
    const WindowId id = (*window)->id();
    EXPECT_TRUE(pump_until(*loop_, handler_, [&] { return handler_.has<RedrawRequested>(id); }));
    return *window;
  }

  // Declared first so that it is destroyed last: the loop has to close while its server still
  // runs.
  talvo::fixtures::Xvfb xvfb_;
  std::unique_ptr<EventLoop> loop_;
  RecordingHandler handler_;
};

// The window's pixels as the X server holds them (0x00RRGGBB on a 24-bit screen).
std::vector<std::uint32_t> window_pixels(xcb_window_t window, PhysicalSize size) {
  testing::FakeInput other;
  xcb_connection_t* c = other.connection();
  auto* reply = xcb_get_image_reply(
      c,
      xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, static_cast<std::uint16_t>(size.width),
                    static_cast<std::uint16_t>(size.height), ~0u),
      nullptr);
  std::vector<std::uint32_t> out;
  // An empty result never equals the expected frame, so a failed read just makes the caller poll
  // again.
  if (reply == nullptr) return out;
  const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(reply));
  out.assign(data, data + xcb_get_image_data_length(reply) / 4);
  // The top byte is unused at depth 24 and may hold anything, so it is masked out of the
  // comparison.
  for (auto& p : out) p &= 0x00ffffff;
  std::free(reply);
  return out;
}

TEST_F(VulkanSurfaceOnX11, AClearedFramePresentedReachesTheWindow) {
  const auto& gpu = gpu::testing::context();
  const PhysicalSize size{64, 48};
  const auto window = shown({.title = "vk", .inner_size = size, .position = PhysicalPosition{10, 10}});
  ASSERT_TRUE(window);
  auto surface = surface::create(gpu.instance, window);
  ASSERT_TRUE(surface) << surface.error();
  ASSERT_TRUE((*surface)->can_present(*gpu.adapter));
  const auto modes = (*surface)->alpha_modes(*gpu.adapter);
  EXPECT_NE(std::find(modes.begin(), modes.end(), gpu::AlphaMode::Opaque), modes.end());

  // Declared after the surface and so destroyed before it, as a swapchain must be.
  testing::ClearPresenter presenter(**surface, *gpu.adapter, size);
  ASSERT_EQ(presenter.failure(), "");
  ASSERT_TRUE(presenter.present({0.2f, 0.4f, 0.6f, 1.0f}));
  // 0.2, 0.4 and 0.6 times 255 are 51, 102 and 153, that is 33, 66 and 99 in hex.
  const std::vector<std::uint32_t> expected(std::size_t{size.width} * size.height, 0x336699u);
  const auto xid = static_cast<xcb_window_t>(window->id());
  // Polled because `present` waits for the GPU queue only; the server may show the image later.
  EXPECT_TRUE(pump_until(*loop_, handler_, [&] { return window_pixels(xid, size) == expected; }))
      << std::hex << window_pixels(xid, size).at(0);
}

TEST_F(VulkanSurfaceOnX11, OnlyATransparentWindowOffersPremultipliedAlpha) {
  const auto& gpu = gpu::testing::context();
  const auto premultiplied = [&](bool transparent) {
    const auto window = shown({.title = "alpha", .inner_size = PhysicalSize{16, 16}, .transparent = transparent});
    auto surface = surface::create(gpu.instance, window);
    // ASSERT_TRUE returns void and would not compile in a lambda returning bool, hence the check
    // and early return.
    EXPECT_TRUE(surface) << surface.error();
    if (!surface) return false;
    EXPECT_TRUE((*surface)->can_present(*gpu.adapter));
    const auto modes = (*surface)->alpha_modes(*gpu.adapter);
    return std::find(modes.begin(), modes.end(), gpu::AlphaMode::PreMultiplied) != modes.end();
  };
  EXPECT_TRUE(premultiplied(true));
  EXPECT_FALSE(premultiplied(false));
}

TEST_F(VulkanSurfaceOnX11, NoWindowNoSurface) {
  const auto& gpu = gpu::testing::context();
  const auto surface = surface::create(gpu.instance, nullptr);
  ASSERT_FALSE(surface);
  EXPECT_EQ(surface.error(), "no window to make a surface for");
}

}  // namespace
}  // namespace kelp::platform
