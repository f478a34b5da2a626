// The main window and the overlay of one run draw with one GPU device, on lavapipe with
// validation on: the overlay takes the device the window made, draws its own frames
// with it, and parks nothing of it while the window still draws with it.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "kelp/render/warm.h"
#include "kelp/windows/overlay/host.h"
#include "kelp/windows/overlay/testing/overlay_run.h"
#include "kelp_motion/color.h"

namespace kelp::windows::overlay {
namespace {

using testing::Desktop;
using testing::MainWindow;
using testing::OverlayRun;
using testing::pill_spec;
using Rgb = platform::wayland::testing::Rgb;

std::uint8_t srgb_byte(float linear) {
  return static_cast<std::uint8_t>(std::lround(kelp_motion::color::encode_srgb(linear) * 255.0f));
}

bool near(std::optional<Rgb> a, Rgb b) {
  return a && std::abs(a->r - b.r) <= 2 && std::abs(a->g - b.g) <= 2 && std::abs(a->b - b.b) <= 2;
}

// The platform asks the window for a frame.
void redraw(OverlayRun& run, WindowHost& window) {
  LoopView view(run.loop());
  window.window_event(view, window.window()->id(), WindowEvent{.payload = platform::WindowEvent{platform::RedrawRequested{}}});
}

TEST(SharedGpu, OnSwayThePillDrawsWithTheDeviceOfTheShownMainWindow) {
  OverlayRun run(pill_spec(), Desktop::Sway, MainWindow::shown);
  ASSERT_EQ(run.failure(), "");
  WindowHost& window = run.main_host();
  ASSERT_TRUE(run.until([&] { return window.launched() && window.presented_frames() >= 1; }));
  OverlayHost& pill = run.host();
  run.handle().show();
  ASSERT_TRUE(run.until([&] { return pill.shown() && pill.presented_frames() >= 1 && pill.idle(); }));

  ASSERT_TRUE(window.gpu_context().has_value());
  ASSERT_NE(pill.gpu_context(), nullptr);
  EXPECT_EQ(pill.gpu_context()->device, window.gpu_context()->device);
  EXPECT_EQ(pill.gpu_context()->queue, window.gpu_context()->queue);
  EXPECT_EQ(pill.surface()->swapchain->context().device, window.gpu_context()->device);

  // The pill shows its own content above the window, centred 28 points above the
  // bottom of the 800 x 600 output (x 300..500, y 492..572), its box at 20..180 x 20..60.
  const el::Color c = testing::kPillColour;
  const Rgb colour{srgb_byte(c.r), srgb_byte(c.g), srgb_byte(c.b)};
  ASSERT_TRUE(run.until([&] { return near(run.sway().pixel(400, 532), colour); }));
  for (const auto& [x, y] : {std::pair{25, 25}, std::pair{174, 54}, std::pair{100, 40}}) {
    EXPECT_TRUE(near(run.sway().pixel(300 + x, 492 + y), colour)) << x << "," << y;
  }
  EXPECT_FALSE(near(run.sway().pixel(400, 470), colour)) << "nothing of the pill's colour above the overlay";

  // Both keep drawing on it: a frame of the window after the pill's.
  const std::uint64_t drawn = window.presented_frames();
  redraw(run, window);
  ASSERT_TRUE(run.until([&] { return window.presented_frames() > drawn; }));
}

TEST(SharedGpu, AHiddenOverlayParksNothingOfADeviceTheWindowStillDrawsWith) {
  OverlaySpec spec = pill_spec();
  spec.park_after = std::chrono::nanoseconds(0);
  OverlayRun run(std::move(spec), Desktop::X11, MainWindow::shown);
  ASSERT_EQ(run.failure(), "");
  WindowHost& window = run.main_host();
  ASSERT_TRUE(run.until([&] { return window.launched() && window.presented_frames() >= 1; }));
  OverlayHost& pill = run.host();
  run.handle().show();
  ASSERT_TRUE(run.until([&] { return pill.shown() && pill.presented_frames() >= 1 && pill.idle(); }));
  ASSERT_TRUE(window.gpu_context().has_value());
  const std::shared_ptr<gpu::vk::Device> device = window.gpu_context()->device;
  EXPECT_EQ(pill.gpu_context()->device, device);

  // With a park delay of zero the hide would park at once: the device is the window's too.
  run.handle().hide();
  ASSERT_TRUE(run.until([&] { return !pill.shown(); }));
  EXPECT_FALSE(pill.has_gpu());
  EXPECT_FALSE(render::warm::take().has_value()) << "a device in use elsewhere is not parked";

  // Shown again, the pill takes the window's device once more, and both draw.
  const std::uint64_t before = pill.presented_frames();
  run.handle().show();
  ASSERT_TRUE(run.until([&] { return pill.shown() && pill.presented_frames() > before; }));
  EXPECT_EQ(pill.gpu_context()->device, device);
  const std::uint64_t drawn = window.presented_frames();
  redraw(run, window);
  ASSERT_TRUE(run.until([&] { return window.presented_frames() > drawn; }));
}

}  // namespace
}  // namespace kelp::windows::overlay
