// An overlay whose handler switches its blending, on a real X server (Xvfb, no
// window manager): its surface is configured again and its renderer draws in
// the other render format, so a half-transparent black square over the
// overlay's white box reads back from the server as half of linear light
// (sRGB 188) while the overlay blends in linear light and as half of the
// encoded values (sRGB 128) while it blends sRGB-encoded values.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kelp/platform/testing/fake_input.h"
#include "kelp/windows/overlay/host.h"
#include "kelp/windows/overlay/testing/overlay_run.h"
#include "kelp/windows/testing/window_run.h"

namespace kelp::windows::overlay {
namespace {

using testing::OverlayRun;

// A white box at (20, 20) to (180, 60) whose press switches the blending, with
// a half-transparent black square at (30, 30) to (70, 50).
runtime::RootView switching_view(std::shared_ptr<bool> encoded) {
  return [encoded](el::StateRef) {
    el::El box = el::El::column()
                     .key("box")
                     .size(160, 40)
                     .padding(10)
                     .background({1, 1, 1, 1})
                     .align_items(el::item_align::start)
                     .child(el::El().key("square").size(40, 20).background({0, 0, 0, 0.5f}));
    box.handlers_mut().on_press = decltype(el::Handlers::on_press)([encoded](const el::HandlerStates&, el::Tx& tx) {
      *encoded = !*encoded;
      tx.srgb_blend = *encoded;
    });
    return el::El::column().key("root").padding(20).align_items(el::item_align::start).child(std::move(box));
  };
}

// One pixel of the overlay's 32-bit window: 0xAARRGGBB.
std::uint32_t overlay_pixel(xcb_connection_t* c, xcb_window_t w, std::int16_t x, std::int16_t y) {
  const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
      xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, x, y, 1, 1, ~0u), nullptr), &std::free);
  if (!image || xcb_get_image_data_length(image.get()) < 4) return 0;
  std::uint32_t pixel = 0;
  std::memcpy(&pixel, xcb_get_image_data(image.get()), 4);
  return pixel;
}

// An opaque grey within one step of `grey`.
bool opaque_grey(std::uint32_t pixel, int grey) {
  const int a = static_cast<int>(pixel >> 24), r = static_cast<int>((pixel >> 16) & 0xFF),
            g = static_cast<int>((pixel >> 8) & 0xFF), b = static_cast<int>(pixel & 0xFF);
  return a == 255 && r == g && g == b && std::abs(r - grey) <= 1;
}

TEST(OverlayBlendSwitch, AHandlerSwitchesTheOverlaysBlending) {
  auto encoded = std::make_shared<bool>(false);
  auto seen = std::make_shared<std::vector<runtime::EventKind>>();
  OverlaySpec spec = testing::pill_spec();
  spec.make_runtime = [encoded, seen](Size size, float scale) {
    return windows::testing::recording_runtime({size.width, size.height}, scale, seen, switching_view(encoded));
  };
  OverlayRun run(std::move(spec));
  ASSERT_EQ(run.failure(), "");
  OverlayHost& host = run.host();
  platform::testing::FakeInput x;
  run.handle().show();
  ASSERT_TRUE(run.until([&] { return host.shown() && host.idle(); }));
  const xcb_window_t w = std::get<platform::XcbWindowHandle>(host.window()->native_handle()).window;
  ASSERT_TRUE(opaque_grey(overlay_pixel(x.connection(), w, 50, 40), 188)) << std::hex << overlay_pixel(x.connection(), w, 50, 40);
  const std::int16_t ox = (640 - 200) / 2, oy = 480 - 28 - 80;
  const struct {
    const char* blending;
    int grey;
  } switches[] = {{"sRGB-encoded values", 128}, {"linear light", 188}};
  for (const auto& s : switches) {
    ::testing::internal::CaptureStderr();
    x.move_to(static_cast<std::int16_t>(ox + 150), static_cast<std::int16_t>(oy + 40));
    x.button(1, true);
    x.button(1, false);
    x.sync();
    const bool shown = run.until([&] { return host.idle() && opaque_grey(overlay_pixel(x.connection(), w, 50, 40), s.grey); });
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(shown) << s.blending << ": " << std::hex << overlay_pixel(x.connection(), w, 50, 40);
    EXPECT_EQ(err, "") << s.blending;
    EXPECT_TRUE(host.shown()) << "the overlay stays: its surface took the switch";
    // The white around the square stays white.
    EXPECT_EQ(overlay_pixel(x.connection(), w, 25, 25), 0xFFFFFFFFu) << s.blending;
  }
}

}  // namespace
}  // namespace kelp::windows::overlay
