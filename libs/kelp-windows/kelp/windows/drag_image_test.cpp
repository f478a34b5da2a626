// The dragged element's picture: which device pixels it covers, how its
// premultiplied pixels become straight RGBA, what the PNG step refuses, a
// readback of a rendered frame on the GPU, and a drag out of a real window,
// which renders the picture on its way and ends cancelled.
#include "kelp/windows/drag_image.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelp/gpu/offscreen.h"
#include "kelp/gpu/testing/gpu_test.h"
#include "kelp/pixels/image_decode.h"
#include "kelp/platform/testing/fake_input.h"
#include "kelp/render/renderer.h"
#include "kelp/window_state/window_state.h"
#include "kelp/windows/testing/window_run.h"
#include "kelp/windows/window/host.h"

namespace kelp::windows::drag_out {
namespace {

// Each case is cropped against the same surface of 200 x 100 device pixels. The rectangle at (180,
// 90) would reach (230, 140) and is cut at (200, 100), while the one at x 250 collapses to equal
// edges and yields no crop.
TEST(DragImage, TheCropCoversTheRectanglesDevicePixelsOnTheSurface) {
  struct Case {
    const char* name;
    el::Rect rect;
    float scale;
    std::optional<DeviceCrop> crop;
  } cases[] = {
      {"inside", {10, 20, 30, 40}, 1, DeviceCrop{10, 20, 40, 60}},
      {"fractional edges widen outwards at scale 2", {10.25f, 0, 10, 10}, 2, DeviceCrop{20, 0, 41, 20}},
      {"sticking out on the right and below is clipped", {180, 90, 50, 50}, 1, DeviceCrop{180, 90, 200, 100}},
      {"sticking out on the left and above is clipped", {-5, -5, 10, 10}, 1, DeviceCrop{0, 0, 5, 5}},
      {"entirely outside", {250, 10, 20, 20}, 1, std::nullopt},
      {"empty", {10, 10, 0, 10}, 1, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(crop_of(c.rect, c.scale, 200, 100), c.crop) << c.name;
}

TEST(DragImage, RowsOfTheReadbackArePaddedTo256Bytes) {
  // 64 pixels of four bytes fill 256 bytes exactly. One pixel more needs 260 bytes and moves to
  // the next multiple, 512.
  EXPECT_EQ(gpu::padded_bytes_per_row(64), 256u);
  EXPECT_EQ(gpu::padded_bytes_per_row(65), 512u);
}

// In the first case 128 at alpha 128 becomes 255, and 64 becomes 127.5, rounded to 128. The
// swapped case turns into the same bytes before the division, so it must end with the same result.
// In the last case, at alpha 2, 3 would give 383 and is capped, 2 gives 255 and 1 gives 128.
TEST(DragImage, PremultipliedPixelsBecomeStraightRgba) {
  struct Case {
    const char* name;
    std::array<std::uint8_t, 4> in;
    bool bgra;
    std::array<std::uint8_t, 4> out;
  } cases[] = {
      {"half transparent", {128, 64, 0, 128}, false, {255, 128, 0, 128}},
      {"opaque stays", {10, 20, 30, 255}, false, {10, 20, 30, 255}},
      {"transparent stays", {0, 0, 0, 0}, false, {0, 0, 0, 0}},
      {"blue and red swapped first", {0, 64, 128, 128}, true, {255, 128, 0, 128}},
      {"rounding holds within a byte", {3, 2, 1, 2}, false, {255, 255, 128, 2}},
  };
  for (const Case& c : cases) {
    // The conversion works in place, so it gets a copy and the case table stays unchanged.
    std::array<std::uint8_t, 4> px = c.in;
    to_straight_rgba(px, c.bgra);
    EXPECT_EQ(px, c.out) << c.name;
  }
}

TEST(DragImage, ThePngStepRefusesEmptyAndMismatchedImages) {
  const std::vector<std::uint8_t> two_pixels{255, 0, 0, 255, 0, 0, 255, 128};
  // An empty span does match the byte count of an image with a zero side, so only the explicit
  // zero checks can refuse these two calls.
  EXPECT_FALSE(encode_png(0, 1, {}).has_value());
  EXPECT_FALSE(encode_png(2, 0, {}).has_value());
  // Eight bytes are offered for one pixel, which needs four.
  EXPECT_FALSE(encode_png(1, 1, two_pixels).has_value());
  const std::optional<std::vector<std::uint8_t>> png = encode_png(2, 1, two_pixels);
  ASSERT_TRUE(png.has_value());
  const auto decoded = pixels::decode(*png, 16);
  ASSERT_TRUE(decoded.has_value()) << decoded.error();
  EXPECT_EQ(decoded->width, 2u);
  EXPECT_EQ(decoded->height, 1u);
  // The second pixel has alpha 128 with full blue, so equality also shows that the PNG round trip
  // keeps straight colours and does not multiply them by alpha.
  EXPECT_EQ(decoded->pixels, two_pixels);
}

// The fill must already be multiplied by its alpha: half-opaque green is {0, 0.5, 0, 0.5}. The
// unbounded clip keeps the clip from trimming the box.
draw::Instance box(float x, float y, float w, float h, draw::Vec4 premultiplied) {
  return draw::Instance{
      .rect = {x, y, w, h}, .fill = premultiplied, .params = {0, 0, 0, 1}, .clip = draw::CLIP_UNBOUNDED};
}

// A 64 x 32 frame at scale 2 in a BGRA surface: an opaque red box and a green
// one at half opacity (device pixels 8..16 and 16..24 across, 8..16 down). The
// picture of an element over both, from (2, 2) points, holds them as straight
// RGBA, and only that element's pixels.
TEST(DragImage, AReadbackHoldsTheElementsPixelsStraightAndPlacedInPoints) {
  const gpu::GpuContext& ctx = gpu::testing::context();
  render::Renderer renderer(ctx, gpu::vk::TextureFormat::Bgra8Unorm);
  render::FrameResources resources;
  // The frame must be prepared before readback, which draws whatever the renderer last prepared
  // and takes no display list itself.
  renderer.prepare(resources, std::vector{box(8, 8, 8, 8, {1, 0, 0, 1}), box(16, 8, 8, 8, {0, 0.5f, 0, 0.5f})}, 64, 32);
  // At scale 2 the rectangle covers device pixels 4..28 across and 4..16 down, so the picture is
  // 24 x 12 pixels. Both boxes start inside it.
  const std::optional<DragImage> image = readback({.context = ctx,
                                                   .renderer = renderer,
                                                   .width = 64,
                                                   .height = 32,
                                                   .clear = {0, 0, 0, 0},
                                                   .scale = 2,
                                                   .rect = {2, 2, 12, 6}});
  ASSERT_TRUE(image.has_value());
  // The device origin 4 divided by the scale 2 gives 2 points, and 24 x 12 pixels give 12 x 6
  // points.
  EXPECT_EQ(image->origin, (el::Point{2, 2}));
  EXPECT_EQ(image->size, (el::Point{12, 6}));
  const auto decoded = pixels::decode(image->png, 64);
  ASSERT_TRUE(decoded.has_value()) << decoded.error();
  ASSERT_EQ(decoded->width, 24u);
  ASSERT_EQ(decoded->height, 12u);
  const auto at = [&](std::uint32_t x, std::uint32_t y) {
    // Rows are 24 pixels long with four bytes each, so (6, 6) starts at byte (6 * 24 + 6) * 4 =
    // 600.
    const std::size_t i = (static_cast<std::size_t>(y) * 24 + x) * 4;
    return std::array<int, 4>{decoded->pixels[i], decoded->pixels[i + 1], decoded->pixels[i + 2],
                              decoded->pixels[i + 3]};
  };
  // Adding the crop origin (4, 4) puts this sample at device pixel (10, 10), in the red box. Red
  // in the first byte also shows that the BGRA order was swapped.
  EXPECT_EQ(at(6, 6), (std::array<int, 4>{255, 0, 0, 255}));
  // This sample is device pixel (18, 10), in the green box.
  const std::array<int, 4> green = at(14, 6);
  EXPECT_EQ(green[0], 0);
  // Half opacity has no exact 8-bit value, so the stored alpha and the divided colour are allowed
  // a small rounding error.
  EXPECT_NEAR(green[1], 255, 2);
  EXPECT_NEAR(green[3], 128, 1);
  // Device pixel (5, 5) lies outside both boxes and keeps the transparent clear colour.
  EXPECT_EQ(at(1, 1), (std::array<int, 4>{0, 0, 0, 0}));
}

// The element lies fully on the surface and a frame is prepared, so the crop is valid and the
// format check is what refuses the picture.
TEST(DragImage, AFormatWithoutRgbaBytesGivesNoPicture) {
  const gpu::GpuContext& ctx = gpu::testing::context();
  render::Renderer renderer(ctx, gpu::vk::TextureFormat::Rgba16Float);
  render::FrameResources resources;
  renderer.prepare(resources, std::vector{box(0, 0, 8, 8, {1, 0, 0, 1})}, 16, 16);
  EXPECT_FALSE(
      readback({.context = ctx, .renderer = renderer, .width = 16, .height = 16, .scale = 1, .rect = {0, 0, 8, 8}})
          .has_value());
}

// A handle (12..132 across, 8..48 down) whose content can be dragged out.
el::El drag_out_view(el::StateRef) {
  el::El handle = el::El::column().key("handle").size(120, 40).background({0.3f, 0.5f, 0.7f, 1});
  // This reference points into handle, so both handlers must be set before handle is moved into
  // the column below.
  el::Handlers& h = handle.handlers_mut();
  h.drag_out = decltype(h.drag_out)(
      [](el::HS) { return std::make_shared<const el::DragPayload>(el::DragPayload{.items = {"/tmp/notes.txt"}}); });
  // The outcome is written into the test state, where the test waits for it.
  h.on_drag_end = el::BoolTxHandler([](el::HS hs, bool completed, el::Tx&) {
    hs.primary.as<testing::TestState>().heard.push_back(completed ? "completed" : "cancelled");
  });
  return el::El::column().key("app").padding(8).background({1, 1, 1, 1}).child(std::move(handle));
}

TEST(DragImage, ADragOutOfARealWindowEndsCancelledOnTheElement) {
  WindowSpec spec;
  spec.key = "main";
  spec.title = "Talvo drag out";
  spec.size = Points{220, 120};
  testing::WindowRun run(spec, drag_out_view);
  platform::testing::FakeInput input;
  // The window must be launched and idle before its position is read and input is sent to it.
  ASSERT_TRUE(run.failure().empty() && run.until([&] {
    return run.host() && run.host()->launched() && run.host()->idle();
  })) << run.failure();
  const platform::PhysicalPosition origin =
      run.host()->window()->inner_position().value_or(platform::PhysicalPosition{});
  // Callers give coordinates inside the window, and the inner position is added to them. Without a
  // known position the origin falls back to (0, 0).
  const auto move_to = [&](int x, int y) {
    input.move_to(static_cast<std::int16_t>(origin.x + x), static_cast<std::int16_t>(origin.y + y));
    input.sync();
  };
  move_to(40, 30);
  // The runtime must have seen the pointer on the handle before the button goes down. Expecting 40
  // for an offset of 40 pixels assumes scale 1.
  ASSERT_TRUE(run.until([&] { return run.state().input.pointer.pos.x == 40.0f && run.host()->idle(); }));
  input.button(1, true);
  input.sync();
  // Both moves are made with the button held and stay on the handle, which ends at x 132.
  move_to(60, 30);
  move_to(80, 30);
  // The list is held by reference, so the wait below sees entries added by the handler.
  const std::vector<std::string>& heard = run.state().state_ref().as<testing::TestState>().heard;
  ASSERT_TRUE(run.until([&] { return !heard.empty(); }));
  EXPECT_EQ(heard, std::vector<std::string>{"cancelled"});
  // The drag has already ended while the button was down. The late release must still let the host
  // become idle.
  input.button(1, false);
  input.sync();
  EXPECT_TRUE(run.until([&] { return run.host()->idle(); }));
}

}  // namespace
}  // namespace kelp::windows::drag_out
