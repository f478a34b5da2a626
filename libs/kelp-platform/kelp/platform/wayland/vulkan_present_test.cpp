/*
 * Checks Vulkan presentation end to end: a window on a headless sway gets a surface and a
 * presenter, one cleared frame is presented, and its colour is read back from the compositor's
 * output. It then checks that the frame callback requested before presenting releases the next
 * redraw. Validation messages count as test failures throughout.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "kelp/gpu/context.h"
#include "kelp/platform/vulkan_surface.h"
#include "kelp/platform/wayland/event_loop.h"
#include "kelp/platform/testing/clear_presenter.h"
#include "kelp/platform/testing/recording_handler.h"
#include "kelp/platform/wayland/testing/headless_sway.h"

namespace kelp::platform::wayland {
namespace {

using testing::Rgb;

TEST(WaylandVulkanSurface, PresentsAClearedFrameTheCompositorShows) {
  gpu::vk::set_validation_handler([](std::string_view message) { ADD_FAILURE() << "Vulkan validation: " << message; });
  auto instance = gpu::shared();
  // Without validation the handler above would hear nothing and the test would prove less than it
  // claims.
  ASSERT_TRUE(instance->validation()) << "KELP_GPU_VALIDATION must be set";
  testing::HeadlessSway sway;
  auto connection = Connection::open(sway.display().c_str());
  ASSERT_TRUE(connection) << connection.error().full();
  WaylandEventLoop loop(*connection);
  platform::testing::RecordingHandler recorder;
  auto window = loop.create_window(WindowAttributes{.title = "kelp vulkan", .app_class = "kelp.vulkan"});
  ASSERT_TRUE(window) << window.error().full();
  auto surface = VulkanSurface::create(instance, *window);
  ASSERT_TRUE(surface) << surface.error();
  const auto adapters = instance->adapters();
  // Not every adapter need be able to present to this surface, so the first that can is taken.
  const auto adapter = std::find_if(adapters.begin(), adapters.end(),
                                    [&](const gpu::vk::Adapter& a) { return (*surface)->can_present(a); });
  ASSERT_NE(adapter, adapters.end());
  auto presenter = std::make_unique<platform::testing::ClearPresenter>(**surface, *adapter, (*window)->inner_size());
  ASSERT_EQ(presenter->failure(), "");

  // These values divided by 255 are 0.2, 0.4 and 0.8, the clear colour presented below.
  const Rgb colour{51, 102, 204};
  // Told before presenting: the frame callback goes with the frame's commit.
  (*window)->pre_present_notify();
  ASSERT_TRUE(presenter->present({51 / 255.0f, 102 / 255.0f, 204 / 255.0f, 1.0f}));
  // The compositor shows the frame at its next repaint; read the screen until it does.
  std::optional<Rgb> seen;
  ASSERT_TRUE(platform::testing::pump_until(loop, recorder, [&] {
    // The middle of the default 800 x 600 output.
    seen = sway.pixel(400, 300);
    return seen == colour;
  })) << (seen ? int(seen->r) : -1) << "," << (seen ? int(seen->g) : -1) << "," << (seen ? int(seen->b) : -1);
  // The presented frame's callback lets the next redraw through.
  const std::size_t redraws = recorder.all<RedrawRequested>((*window)->id()).size();
  (*window)->request_redraw();
  // Counted against the earlier total, so redraws from configuring the window cannot satisfy the
  // wait.
  ASSERT_TRUE(platform::testing::pump_until(
      loop, recorder, [&] { return recorder.all<RedrawRequested>((*window)->id()).size() > redraws; }));
  // The presenter was built on the surface, so it goes first, and both go while the window still
  // exists.
  presenter.reset();
  surface->reset();
  gpu::vk::set_validation_handler(nullptr);
}

}  // namespace
}  // namespace kelp::platform::wayland
