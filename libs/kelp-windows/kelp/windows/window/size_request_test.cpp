// Size requests of the main window: asked through the application's handle,
// applied by the window's pump on a real X server, held to the window's limits
// and to its display. The X server's own geometry of the window is the answer.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>

#include "kelp/platform/testing/fake_input.h"
#include "kelp/runtime/runtime.h"
#include "kelp/windows/testing/window_run.h"
#include "kelp/windows/window/host.h"
#include "kelp/windows/window/reposition.h"

namespace kelp::windows {
namespace {

using testing::WindowRun;

TEST(SizeRequestPosition, AGrowingWindowStaysOnItsDisplayAndACentredOneGoesToTheMiddle) {
  const PixelPair full_hd{1920, 1080};
  const struct {
    const char* name;
    ResizeGeometry g;
    std::optional<platform::PhysicalPosition> to;
  } cases[] = {
      {"centred 800 x 600 on 1920 x 1080",
       {.position = {0, 0}, .size = {400, 300}, .new_size = {800, 600}, .display_size = full_hd, .centre = true},
       platform::PhysicalPosition{560, 120}},
      {"a window near the right edge grows past it and is pushed back",
       {.position = {1500, 100}, .size = {400, 300}, .new_size = {600, 300}, .display_size = full_hd},
       platform::PhysicalPosition{1320, 100}},
      {"a window already past the edge that keeps its size stays",
       {.position = {1620, 100}, .size = {400, 300}, .new_size = {400, 300}, .display_size = full_hd},
       std::nullopt},
      {"a window wider than its display goes to its left edge",
       {.position = {300, 10}, .size = {100, 100}, .new_size = {2500, 100}, .display_size = full_hd},
       platform::PhysicalPosition{0, 10}},
      {"a window left of its display is not pulled onto it",
       {.position = {-50, 10}, .size = {100, 100}, .new_size = {200, 100}, .display_size = full_hd},
       std::nullopt},
      {"a second display: its own edges hold",
       {.position = {2000, 900},
        .size = {100, 100},
        .new_size = {300, 300},
        .display_position = {1920, 0},
        .display_size = {1280, 1024}},
       platform::PhysicalPosition{2000, 724}},
      {"centred on a display too small for the window: its corner",
       {.position = {5, 5}, .size = {10, 10}, .new_size = {800, 600}, .display_size = {640, 480}, .centre = true},
       platform::PhysicalPosition{0, 0}},
      {"a centred half pixel rounds down",
       {.position = {0, 0}, .size = {1, 1}, .new_size = {101, 101}, .display_size = {200, 200}, .centre = true},
       platform::PhysicalPosition{49, 24}},
  };
  for (const auto& c : cases) EXPECT_EQ(reposition(c.g), c.to) << c.name;
}

struct Geometry {
  std::int32_t x = 0, y = 0;
  std::uint32_t width = 0, height = 0;
  bool operator==(const Geometry&) const = default;
};

// The window's place and size as the X server holds them.
std::optional<Geometry> server_geometry(platform::testing::FakeInput& x, xcb_window_t window) {
  xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(x.connection(), xcb_get_geometry(x.connection(), window), nullptr);
  if (reply == nullptr) return std::nullopt;
  const Geometry g{.x = reply->x, .y = reply->y, .width = reply->width, .height = reply->height};
  std::free(reply);
  return g;
}

TEST(SizeRequest, TheApplicationsRequestResizesTheWindowWithinItsLimitsAndKeepsItOnItsDisplay) {
  WindowSpec spec;
  spec.key = "main";
  spec.title = "Talvo size requests";
  spec.size = Points{200, 120};
  spec.min_size = Points{100, 80};
  spec.max_size = Points{900, 460};
  spec.decorations = false;
  WindowRun run(std::move(spec));
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
  WindowHost& host = *run.host();
  ASSERT_EQ(host.window()->scale_factor(), 1.0f);  // the test server's scale: points are pixels
  const xcb_window_t window = std::get<platform::XcbWindowHandle>(host.window()->native_handle()).window;
  platform::testing::FakeInput x;
  // The test server has no window manager: its 640 x 480 screen is the display.
  run.app().request_placement(overlay::Frame{.x = 300, .y = 200, .width = 200, .height = 120});
  ASSERT_TRUE(run.until([&] { return server_geometry(x, window) == Geometry{300, 200, 200, 120}; }));
  const struct {
    const char* name;
    InnerSize asked;
    Geometry on_server;
  } cases[] = {
      {"growing past the bottom edge moves the window up", {300, 300}, {300, 180, 300, 300}},
      {"below the minimum: the minimum, in place", {50, 50}, {300, 180, 100, 80}},
      {"above the maximum and wider than the screen: the maximum, at the left edge", {1000, 900}, {0, 20, 900, 460}},
  };
  for (const auto& c : cases) {
    const std::uint64_t presented = host.presented_frames();
    // Any thread may ask; the window's pump on the UI thread applies it.
    std::thread([&] { run.app().request_size(c.asked); }).join();
    EXPECT_TRUE(run.until([&] { return server_geometry(x, window) == c.on_server; }))
        << c.name << ": " << server_geometry(x, window).value_or(Geometry{}).width;
    // The runtime takes the size the server gave and draws a frame of it.
    EXPECT_TRUE(run.until([&] {
      return host.runtime().viewport[0] == static_cast<float>(c.on_server.width) &&
             host.runtime().viewport[1] == static_cast<float>(c.on_server.height) &&
             host.presented_frames() > presented && host.idle();
    })) << c.name;
    EXPECT_EQ(host.window()->inner_size(), (platform::PhysicalSize{c.on_server.width, c.on_server.height})) << c.name;
  }
}

}  // namespace
}  // namespace kelp::windows
