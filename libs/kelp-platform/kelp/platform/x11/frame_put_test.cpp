#include "kelp/platform/x11/frame_put.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "base/testing/xvfb.h"
#include "kelp/platform/event_loop.h"
#include "kelp/platform/testing/fake_input.h"
#include "kelp/platform/testing/recording_handler.h"
#include "kelp/platform/x11/reply.h"

namespace kelp::platform::x11 {
namespace {

// The window's pixels as the X server holds them, four bytes each.
std::vector<std::uint8_t> server_pixels(xcb_connection_t* c, xcb_window_t window, std::uint16_t width,
                                        std::uint16_t height) {
  const Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(
      c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, width, height, ~0u), nullptr));
  if (!image) return {};
  const std::uint8_t* data = xcb_get_image_data(image.get());
  return {data, data + xcb_get_image_data_length(image.get())};
}

// A window with an alpha channel holds exactly the pixels put into it, its
// alpha included, where the GPU's own presentation would leave it empty.
TEST(FramePut, AWindowWithAnAlphaChannelHoldsThePixelsPut) {
  talvo::fixtures::Xvfb xvfb;
  ASSERT_EQ(xvfb.start(), "") << "the test needs its own X server";
  auto loop = create_event_loop();
  ASSERT_TRUE(loop) << loop.error().full();
  testing::RecordingHandler handler;
  constexpr std::uint16_t kWidth = 440, kHeight = 112;
  auto window = window::create_platform_window(
      **loop, {.title = "put", .inner_size = PhysicalSize{kWidth, kHeight}, .transparent = true});
  ASSERT_TRUE(window) << window.error().full();
  ASSERT_TRUE(testing::pump_until(**loop, handler, [&] { return handler.has<RedrawRequested>((*window)->id()); }));
  const auto native = std::get<XcbWindowHandle>((*window)->native_handle());
  std::optional<FramePut> put =
      FramePut::for_window(static_cast<xcb_connection_t*>(native.connection), native.window);
  ASSERT_TRUE(put);
  EXPECT_EQ(put->depth(), 32);
  // Premultiplied: every colour byte at most its alpha, which runs along the rows.
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const auto alpha = static_cast<std::uint8_t>(x * 255 / (kWidth - 1));
      pixels.insert(pixels.end(), {static_cast<std::uint8_t>(alpha / 2), static_cast<std::uint8_t>(y * alpha / kHeight),
                                   alpha, alpha});
    }
  }
  ASSERT_TRUE(put->put(kWidth, kHeight, pixels));
  testing::FakeInput reader;
  EXPECT_TRUE(testing::pump_until(**loop, handler, [&] {
    return server_pixels(reader.connection(), native.window, kWidth, kHeight) == pixels;
  }));
  EXPECT_FALSE(put->put(kWidth, kHeight, std::span(pixels).first(pixels.size() - 4))) << "a row short";
}

// An image request carries as many whole rows as the server's limit holds.
TEST(FramePut, ABandHoldsTheRowsThatFitTheRequestLimit) {
  struct Case {
    std::uint32_t row_bytes, max_words, rows;
  };
  // The request's header is 24 bytes.
  const Case cases[] = {
      {1760, 65535, 148},     // a 440-pixel row under the core limit: (262140 - 24) / 1760
      {1760, 4194303, 9532},  // under the big-requests limit
      {262116, 65535, 1},     // one row that fills the request exactly
      {262117, 65535, 0},     // a longer row cannot go: the request would end the connection
      {1760, 6, 0},           // a limit that holds the header alone
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rows_per_band(c.row_bytes, c.max_words), c.rows) << c.row_bytes << " bytes under " << c.max_words;
  }
}

}  // namespace
}  // namespace kelp::platform::x11
