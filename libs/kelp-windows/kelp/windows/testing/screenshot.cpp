/*
 * Produces two RGBA images meant for comparison: one read back from the X server, the other
 * painted by a fresh runtime into an offscreen texture. Both come out tightly packed at four bytes
 * per pixel, with the window's inner size or the requested size as their dimensions.
 */
#include "kelp/windows/testing/screenshot.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <gtest/gtest.h>

#include "kelp/gpu/testing/gpu_test.h"
#include "kelp/render/renderer.h"
#include "kelp/runtime/paint/paint_service.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"
#include "kelp/windows/testing/window_run.h"

namespace kelp::windows::testing {

pixels::RgbaImage screenshot(const platform::PlatformWindow& window) {
  const auto handle = std::get<platform::XcbWindowHandle>(window.native_handle());
  // A connection of its own keeps this request and its reply apart from the window's event stream.
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  const platform::PhysicalSize size = window.inner_size();
  xcb_get_image_reply_t* reply = xcb_get_image_reply(
      c,
      xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, handle.window, 0, 0, static_cast<std::uint16_t>(size.width),
                    static_cast<std::uint16_t>(size.height), ~0u),
      nullptr);
  // The dimensions are set even if the server refuses the request; pixels then stays empty, so a
  // caller that indexes it must know the read succeeded.
  pixels::RgbaImage image{.width = size.width, .height = size.height};
  if (reply != nullptr) {
    const std::uint8_t* bgrx = xcb_get_image_data(reply);
    image.pixels.resize(std::size_t{size.width} * size.height * 4);
    for (std::size_t i = 0; i < std::size_t{size.width} * size.height; ++i) {
      // The server's bytes are taken as blue, green, red, padding: 10 20 30 00 becomes 30 20 10
      // 255. The fourth byte carries no alpha, hence the constant.
      image.pixels[i * 4 + 0] = bgrx[i * 4 + 2];
      image.pixels[i * 4 + 1] = bgrx[i * 4 + 1];
      image.pixels[i * 4 + 2] = bgrx[i * 4 + 0];
      image.pixels[i * 4 + 3] = 255;
    }
    std::free(reply);
  }
  xcb_disconnect(c);
  return image;
}

pixels::RgbaImage offscreen(Points size) {
  const gpu::GpuContext& ctx = gpu::testing::context();
  auto rt = recording_runtime(size, 1.0f, std::make_shared<std::vector<runtime::EventKind>>());
  auto& road = dynamic_cast<runtime::paint::PaintRoad&>(*rt->services.paint);
  // The conversion truncates, so a fractional size such as 200.5 gives a target 200 pixels wide.
  const auto width = static_cast<std::uint32_t>(size.width), height = static_cast<std::uint32_t>(size.height);
  render::Renderer renderer(ctx, gpu::vk::TextureFormat::Rgba8UnormSrgb);
  render::FrameResources resources{.atlas = &rt->text_cx->atlas};
  road.attach(renderer, resources);
  // Its text rasterised as a window that declares no text rendering mode has it.
  rt->text_render_mode = 1;
  rt->frame(0.0, 0.0);
  const gpu::OffscreenTarget target = renderer.offscreen_target(width, height, gpu::vk::TextureFormat::Rgba8UnormSrgb);
  gpu::vk::CommandEncoder encoder(ctx.device, "frame");
  renderer.render_to_view(encoder, target.view, {1, 1, 1, 1});
  // The copy is recorded after the drawing and in the same encoder, so read_pixels finds the
  // finished frame once the submission has run.
  target.encode_copy(encoder);
  EXPECT_TRUE(renderer.submit(*ctx.queue, std::move(encoder)));
  return {.width = width, .height = height, .pixels = target.read_pixels(ctx)};
}

}  // namespace kelp::windows::testing
