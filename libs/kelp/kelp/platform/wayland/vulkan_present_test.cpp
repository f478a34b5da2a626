/*
 * Checks the path from a Vulkan clear to the pixels a headless compositor shows, with validation
 * messages counted as failures. A window and its surface are created, one coloured frame is
 * presented, and the screen is read while the event loop is pumped. A redraw request then checks
 * that the window still gets redraw events after the presentation.
 */
#include <gtest/gtest.h>

#include <memory>

#include "kelp/gpu/context.h"
#include "kelp/platform/vulkan_surface.h"
#include "kelp/platform/wayland/event_loop.h"
#include "kelp/platform/wayland/testing/clear_presenter.h"
#include "kelp/platform/wayland/testing/headless_sway.h"
#include "kelp/platform/wayland/testing/recorder.h"

namespace kelp::platform::wayland {
namespace {

using testing::Rgb;

TEST(WaylandVulkanSurface, PresentsAClearedFrameTheCompositorShows) {
  gpu::vk::set_validation_handler([](std::string_view message) { ADD_FAILURE() << "Vulkan validation: " << message; });
  auto instance = gpu::shared();
  // Without validation the handler above would have nothing to report and the test would prove
  // less.
  ASSERT_TRUE(instance->validation()) << "KELP_GPU_VALIDATION must be set";
  testing::HeadlessSway sway;
  auto connection = Connection::open(sway.display().c_str());
  ASSERT_TRUE(connection) << connection.error().full();
  WaylandEventLoop loop(*connection);
  testing::Recorder recorder;
  auto window = loop.create_window(WindowAttributes{.title = "kelp vulkan", .app_class = "kelp.vulkan"});
  ASSERT_TRUE(window) << window.error().full();
  auto surface = VulkanSurface::create(instance, *window);
  ASSERT_TRUE(surface) << surface.error();
  auto presenter = testing::ClearPresenter::create(**surface, (*window)->inner_size());
  ASSERT_TRUE(presenter) << presenter.error();

  // As fractions these are 0.2, 0.4 and 0.8, which convert back to the same bytes, so the
  // comparison can be exact.
  const Rgb colour{51, 102, 204};
  ASSERT_TRUE((*presenter)->present(colour, **window));
  // The compositor shows the frame at its next repaint; read the screen until it does.
  std::optional<Rgb> seen;
  ASSERT_TRUE(testing::pump_until(loop, recorder, [&] {
    seen = sway.pixel(400, 300);
    // An empty `seen` never equals the colour. On timeout the message shows the last pixel read,
    // or -1 for each channel if there was none.
    return seen == colour;
  })) << (seen ? int(seen->r) : -1) << "," << (seen ? int(seen->g) : -1) << "," << (seen ? int(seen->b) : -1);
  // The presented frame's callback lets the next redraw through.
  const std::size_t mark = recorder.events.size();
  (*window)->request_redraw();
  // Searching from `mark` leaves out redraw events recorded before the request.
  ASSERT_TRUE(testing::pump_until(loop, recorder,
                                  [&] { return recorder.find<RedrawRequested>((*window)->id(), mark).has_value(); }));
  // The swapchain must be destroyed before its surface. The handler is removed last, so messages
  // raised by either destruction still fail the test.
  presenter->reset();
  surface->reset();
  gpu::vk::set_validation_handler(nullptr);
}

}  // namespace
}  // namespace kelp::platform::wayland
