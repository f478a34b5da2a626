/*
 * Tests the surface renderer from plain arithmetic up to whole frames. Fitting and tick conversion
 * are checked on the CPU; colour conversion, upload counts and timestamps use a SurfaceRenderer
 * alone, drawn through the fixture's helper or by hand; the last tests go through Renderer to
 * check stream order, parking and mirroring. Most frames have the size of their node, so one texel
 * lands on one pixel and expected values can be stated per pixel.
 */
#include "kelp/render/surface_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>

#include "kelp/gpu/testing/float_target.h"
#include "kelp/gpu/testing/gpu_test.h"

namespace kelp::render {
namespace {

// Natural size is the default, which keeps the frame unscaled; a test that wants fitting passes 0.
draw::SurfaceRecord record(std::shared_ptr<draw::NativeSurface> surface, draw::Vec4 node, std::uint8_t natural = 1) {
  return draw::SurfaceRecord{.node = node, .clip = draw::CLIP_UNBOUNDED, .surface = std::move(surface), .natural_size = natural};
}

TEST(SurfaceRenderer, ImagesAreFittedAlignedAndSnapped) {
  using Fit = draw::SurfaceFit;
  using Align = draw::SurfaceAlign;
  struct Case {
    const char* name;
    std::uint8_t natural;
    draw::SurfaceFit fill;
    draw::SurfaceAlign align;
    std::uint32_t fw, fh;
    std::array<std::int8_t, 4> orientation;
    draw::Vec4 image;
    bool exact;
  };
  // The centred case gives 10 + (100 - 50) / 2 = 35 and 10 + (100 - 30) / 2 = 45. The quarter turn
  // is larger than its node, and Start keeps it at the node's corner 10, 10 while it runs past the
  // far edges.
  const Case cases[] = {
      {"natural, centred", 1, Fit::Contain, Align::Centre, 50, 30, {1, 0, 0, 1}, {35, 45, 50, 30}, true},
      {"contain", 0, Fit::Contain, Align::Centre, 50, 30, {1, 0, 0, 1}, {10, 30, 100, 60}, false},
      {"cover", 0, Fit::Cover, Align::Centre, 50, 30, {1, 0, 0, 1}, {10 + (100 - 500.0f / 3) / 2, 10, 500.0f / 3, 100},
       false},
      {"quarter turn", 1, Fit::Contain, Align::Start, 1920, 1080, {0, 1, -1, 0}, {10, 10, 1080, 1920}, true},
  };
  for (const Case& c : cases) {
    // A null surface will do, as fit_image reads only the record's geometry and fit settings.
    draw::SurfaceRecord r = record(nullptr, {10, 10, 100, 100}, c.natural);
    r.fill = c.fill;
    r.align_x = r.align_y = c.align;
    const ImageFit fit = fit_image(r, c.fw, c.fh, c.orientation);
    EXPECT_NEAR(fit.image.x, c.image.x, 1e-3) << c.name;
    EXPECT_NEAR(fit.image.y, c.image.y, 1e-3) << c.name;
    EXPECT_NEAR(fit.image.z, c.image.z, 1e-3) << c.name;
    EXPECT_NEAR(fit.image.w, c.image.w, 1e-3) << c.name;
    EXPECT_EQ(fit.exact, c.exact) << c.name;
  }
}

class SurfaceRendererTest : public ::testing::Test {
 protected:
  // One context serves the tests; each test makes its own renderer, so upload counts and slots
  // start afresh.
  const gpu::GpuContext& ctx = gpu::testing::context();

  // Draws `records` into a float target of w x h and reads it back.
  gpu::testing::FloatPixels draw(SurfaceRenderer& renderer, const std::vector<draw::SurfaceRecord>& records,
                                 std::uint32_t w, std::uint32_t h) {
    renderer.prepare(ctx.device, records, w, h);
    const auto target = gpu::testing::float_target(ctx, w, h);
    vk::CommandEncoder encoder(ctx.device, "frame");
    {
      // The inner scope destroys the pass before the encoder is moved into the read.
      vk::RenderPass pass = encoder.begin_render_pass({.label = "frame", .view = target.view});
      for (std::size_t i = 0; i < renderer.items().size(); ++i) {
        // The tests using this helper construct the renderer with the same Rgba32Float, so no
        // add_format call is needed.
        renderer.draw(pass, i, vk::TextureFormat::Rgba32Float, false);
      }
    }
    return target.read(ctx, std::move(encoder));
  }
};

std::vector<std::uint8_t> filled(std::size_t n, std::uint8_t v) { return std::vector<std::uint8_t>(n, v); }

// NV12 in both ranges and both matrices, converted as stored values (a target that does not
// encode sRGB), against the conversion written out here.
TEST_F(SurfaceRendererTest, Nv12ConvertsWithBt601AndBt709InBothRanges) {
  struct Case {
    draw::FrameFormat format;
    draw::YuvMatrix matrix;
    int y, cb, cr;
  };
  // The two cases with y 128 and cr 168 differ only in the matrix. Cr is 40 / 255 above its
  // centre, so red is 0.502 + 1.402 * 0.157 = 0.722 with BT.601 and 0.502 + 1.5748 * 0.157 = 0.749
  // with BT.709.
  constexpr draw::YuvMatrix bt601 = draw::YuvMatrix::Bt601, bt709 = draw::YuvMatrix::Bt709;
  const Case cases[] = {
      {draw::FrameFormat::Nv12, bt601, 16, 128, 128},   {draw::FrameFormat::Nv12, bt601, 235, 128, 128},
      {draw::FrameFormat::Nv12Full, bt601, 255, 128, 128}, {draw::FrameFormat::Nv12Full, bt601, 128, 128, 168},
      {draw::FrameFormat::Nv12Full, bt709, 128, 128, 168}, {draw::FrameFormat::Nv12, bt709, 100, 90, 150},
      {draw::FrameFormat::Nv12, bt601, 100, 90, 150},    {draw::FrameFormat::Nv12Full, bt709, 60, 200, 100},
  };
  SurfaceRenderer renderer(ctx.device, vk::TextureFormat::Rgba32Float);
  // Keeps the transfer curve out of the result, so only the matrix and the range are measured.
  renderer.set_linear_off(true);
  for (const Case& c : cases) {
    auto surface = std::make_shared<draw::NativeSurface>();
    // A 2 x 2 frame has a single chroma pair, which applies to all four pixels.
    std::vector<std::uint8_t> chroma{static_cast<std::uint8_t>(c.cb), static_cast<std::uint8_t>(c.cr)};
    ASSERT_TRUE(surface
                    ->push_frame({.plane0 = filled(4, static_cast<std::uint8_t>(c.y)), .plane1 = chroma, .width = 2,
                                  .height = 2, .matrix = c.matrix, .format = c.format},
                                 1)
                    .has_value());
    const auto pixels = draw(renderer, {record(surface, {0, 0, 2, 2})}, 2, 2);
    // The chroma centre is 128 / 255, not one half, so a stored 128 gives exactly no colour.
    double y = c.y / 255.0, cb = c.cb / 255.0 - 128.0 / 255.0, cr = c.cr / 255.0 - 128.0 / 255.0;
    // Limited range puts luma on 16 to 235, which is 219 steps, and chroma on 224 steps. A y of 16
    // becomes 0 and 235 becomes 1.
    if (c.format == draw::FrameFormat::Nv12) {
      y = (y - 16.0 / 255.0) * 255.0 / 219.0;
      cb *= 255.0 / 224.0;
      cr *= 255.0 / 224.0;
    }
    const bool hd = c.matrix == bt709;
    const double kr = hd ? 0.2126 : 0.299, kb = hd ? 0.0722 : 0.114;
    // Red and blue follow from their own differences; green is what remains of y = kr * r + kg * g
    // + kb * b. It uses the unclamped red and blue, so clamping comes only afterwards.
    const double r = y + 2 * (1 - kr) * cr, b = y + 2 * (1 - kb) * cb, g = (y - kr * r - kb * b) / (1 - kr - kb);
    const std::array<double, 4> want{std::clamp(r, 0.0, 1.0), std::clamp(g, 0.0, 1.0), std::clamp(b, 0.0, 1.0), 1};
    for (std::uint32_t py = 0; py < 2; ++py) {
      for (std::uint32_t px = 0; px < 2; ++px) {
        for (std::size_t k = 0; k < 4; ++k) {
          EXPECT_NEAR(pixels.at(px, py)[k], want[k], 1e-4) << "y " << c.y << " cb " << c.cb << " cr " << c.cr
                                                           << " matrix " << int(c.matrix) << " channel " << k;
        }
      }
    }
  }
}

// A pixel-exact 4 x 2 frame: each 2 x 2 block reads its own single chroma pair.
TEST_F(SurfaceRendererTest, PixelExactNv12ReadsOneChromaPairPerBlock) {
  SurfaceRenderer renderer(ctx.device, vk::TextureFormat::Rgba32Float);
  renderer.set_linear_off(true);
  auto surface = std::make_shared<draw::NativeSurface>();
  // The chroma bytes are two Cb, Cr pairs: Cr is 208 on the left and 48 on the right, 80 above and
  // 80 below the centre of 128.
  ASSERT_TRUE(surface
                  ->push_frame({.plane0 = filled(8, 128), .plane1 = {128, 208, 128, 48}, .width = 4, .height = 2,
                                .format = draw::FrameFormat::Nv12Full},
                               1)
                  .has_value());
  const auto pixels = draw(renderer, {record(surface, {0, 0, 4, 2})}, 4, 2);
  ASSERT_EQ(renderer.items().size(), 1u);
  // This gives about 0.942 on the left and 0.062 on the right.
  const float red_left = 128.0f / 255 + 1.402f * 80 / 255, red_right = 128.0f / 255 - 1.402f * 80 / 255;
  // Columns 1 and 2 are the telling ones: filtering chroma across the block border would pull both
  // towards the middle.
  for (std::uint32_t y = 0; y < 2; ++y) {
    EXPECT_NEAR(pixels.at(0, y)[0], red_left, 1e-4);
    EXPECT_NEAR(pixels.at(1, y)[0], red_left, 1e-4);
    EXPECT_NEAR(pixels.at(2, y)[0], red_right, 1e-4);
    EXPECT_NEAR(pixels.at(3, y)[0], red_right, 1e-4);
  }
}

// BGRA is straight colour: premultiplied on the way out, decoded by the frame's curve.
TEST_F(SurfaceRendererTest, BgraIsDecodedAndPremultiplied) {
  struct Case {
    draw::TransferCurve transfer;
    std::uint8_t value, alpha;
    float want_colour;
  };
  // Both curves are written out here as references. For 188 they give about 0.503 and 0.545, far
  // enough apart for the tolerance of 2e-3 to tell them from each other.
  const auto srgb = [](double x) { return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4); };
  const auto bt709 = [](double x) { return x < 0.081 ? x / 4.5 : std::pow((x + 0.099) / 1.099, 1 / 0.45); };
  // The first case isolates premultiplication: full white decodes to 1 under the curve, so only
  // alpha 128 / 255 is left. The other two are opaque and isolate the curve.
  const Case cases[] = {
      {draw::TransferCurve::Srgb, 255, 128, static_cast<float>(128.0 / 255)},
      {draw::TransferCurve::Srgb, 188, 255, static_cast<float>(srgb(188.0 / 255))},
      {draw::TransferCurve::Bt709, 188, 255, static_cast<float>(bt709(188.0 / 255))},
  };
  // linear_off stays unset, unlike in the NV12 tests, so the frame's own curve is applied.
  SurfaceRenderer renderer(ctx.device, vk::TextureFormat::Rgba32Float);
  for (const Case& c : cases) {
    auto surface = std::make_shared<draw::NativeSurface>();
    std::vector<std::uint8_t> bgra;
    for (int i = 0; i < 4; ++i) bgra.insert(bgra.end(), {c.value, c.value, c.value, c.alpha});
    ASSERT_TRUE(
        surface->push_frame({.plane0 = bgra, .width = 2, .height = 2, .transfer = c.transfer, .format = draw::FrameFormat::Bgra}, 1)
            .has_value());
    const auto pixels = draw(renderer, {record(surface, {0, 0, 2, 2})}, 2, 2);
    // Blue, green and red hold the same value, so one channel stands for all three.
    EXPECT_NEAR(pixels.at(1, 1)[0], c.want_colour, 2e-3) << int(c.value);
    EXPECT_NEAR(pixels.at(1, 1)[3], c.alpha / 255.0f, 1e-4) << int(c.value);
  }
}

// One upload per new video frame; a surface that leaves the frame loses its entry.
TEST_F(SurfaceRendererTest, PlanesUploadOncePerVideoFrame) {
  SurfaceRenderer renderer(ctx.device, vk::TextureFormat::Rgba32Float);
  auto surface = std::make_shared<draw::NativeSurface>();
  ASSERT_TRUE(surface->push_frame({.plane0 = filled(16, 200), .width = 2, .height = 2}, 1).has_value());
  // Two records show one surface: two items, but a single entry and a single upload.
  draw(renderer, {record(surface, {0, 0, 2, 2}), record(surface, {2, 0, 2, 2})}, 4, 2);
  EXPECT_EQ(renderer.plane_uploads(), 1u);
  EXPECT_EQ(renderer.items().size(), 2u);
  EXPECT_EQ(renderer.entry_count(), 1u);
  // The video frame is the same object as before, so the count must not rise.
  draw(renderer, {record(surface, {0, 0, 2, 2})}, 4, 2);
  EXPECT_EQ(renderer.plane_uploads(), 1u);
  draw(renderer, {record(surface, {0, 0, 0, 2})}, 4, 2);  // no width: nothing drawn, the entry stays
  EXPECT_EQ(renderer.items().size(), 0u);
  EXPECT_EQ(renderer.entry_count(), 1u);
  draw(renderer, {}, 4, 2);
  EXPECT_EQ(renderer.entry_count(), 0u);
}

// A measured frame: submission note, then a completion note with GPU begin and end from
// the first slot handed out (queries 14 and 15); the slot returns to the pool.
TEST_F(SurfaceRendererTest, TimestampSlotsMeasureFramesAndComeBack) {
  // A device without timestamp queries fails the test instead of skipping it, so the missing
  // coverage is noticed.
  if ((ctx.device->web_features() & vk::FEATURE_TIMESTAMP_QUERY) == 0) GTEST_FAIL() << "no timestamp queries";
  SurfaceRenderer renderer(ctx.device, vk::TextureFormat::Rgba32Float);
  auto surface = std::make_shared<draw::NativeSurface>();
  // Guards notes, because the second note comes from a completion callback that may run on another
  // thread.
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<draw::SurfaceTiming> notes;
  surface->set_timing_observer(std::make_shared<std::function<void(const draw::SurfaceTiming&)>>([&](const draw::SurfaceTiming& t) {
    const std::lock_guard lock(mutex);
    notes.push_back(t);
    cv.notify_all();
  }));
  ASSERT_TRUE(surface->push_frame({.plane0 = filled(16, 200), .width = 2, .height = 2}, 42).has_value());
  const std::vector<draw::SurfaceRecord> records{record(surface, {0, 0, 2, 2})};
  renderer.prepare(ctx.device, records, 2, 2);
  ASSERT_NE(renderer.frame_slot(), nullptr);
  EXPECT_EQ(renderer.frame_slot()->index(), 14u);
  // One slot is out; the count of 8 at the end shows that it came back.
  EXPECT_EQ(renderer.pool()->free_count(), 7u);
  const auto target = gpu::testing::float_target(ctx, 2, 2);
  vk::CommandEncoder encoder(ctx.device, "frame");
  {
    const auto& slot = renderer.frame_slot();
    // The pass writes the slot's index and the one after it, the same two queries read_timestamps
    // resolves.
    vk::RenderPass pass = encoder.begin_render_pass(
        {.label = "frame", .view = target.view,
         .timestamps = vk::TimestampWrites{slot->pool()->queries(), slot->index(), slot->index() + 1}});
    // Without this flag read_timestamps takes its plain path and the second note has no GPU times.
    renderer.set_timestamps_written();
    renderer.draw(pass, 0, vk::TextureFormat::Rgba32Float, false);
  }
  ASSERT_TRUE(renderer.read_timestamps(*ctx.queue, std::move(encoder)));
  // Locked only after read_timestamps returns: that call sends the first note on this thread, and
  // the observer takes the same mutex.
  std::unique_lock lock(mutex);
  // The predicate also covers a second note that arrives before the wait begins.
  cv.wait(lock, [&] { return notes.size() == 2; });
  EXPECT_FALSE(notes[0].completed.has_value());
  ASSERT_TRUE(notes[1].completed.has_value());
  ASSERT_TRUE(notes[1].gpu_begin.has_value());
  EXPECT_LE(*notes[1].gpu_begin, *notes[1].gpu_end);
  EXPECT_EQ(notes[1].frame_id, 42u);
  lock.unlock();
  // The callback let go of its reference before sending the note, so the one dropped here is the
  // last.
  renderer.prepare(ctx.device, {}, 2, 2);  // the frame's own reference goes
  EXPECT_EQ(renderer.pool()->free_count(), 8u);
}

TEST(SurfaceTiming, ReadbacksWithoutAnEndGiveNoGpuTimes) {
  // Equal zeros and an end before the begin both count as no measurement. Valid ticks are scaled
  // by the period: 1000 * 1e-9 is 1e-6.
  EXPECT_FALSE(gpu_times(0, 0, 1e-9).has_value());
  EXPECT_FALSE(gpu_times(10, 5, 1e-9).has_value());
  const auto times = gpu_times(1000, 3000, 1e-9);
  ASSERT_TRUE(times.has_value());
  EXPECT_DOUBLE_EQ(times->first, 1e-6);
  EXPECT_DOUBLE_EQ(times->second, 3e-6);
}

}  // namespace
}  // namespace kelp::render

#include "kelp/render/renderer.h"
#include "kelp/render/warm.h"

namespace kelp::render {
namespace {

// Colour is passed to fill as given; the boxes below are opaque, so premultiplied and straight
// colour are the same.
draw::Instance box(draw::Vec4 rect, draw::Vec4 fill) {
  return draw::Instance{.rect = rect, .fill = fill, .params = {0, 0, 0, 1}, .clip = draw::CLIP_UNBOUNDED};
}

// The renderer draws a surface between the instances before and after its stream position,
// notes the frame's submission and completion on the surface, and is not parked afterwards.
TEST_F(SurfaceRendererTest, RendererDrawsSurfacesAtTheirStreamPosition) {
  Renderer renderer(ctx, vk::TextureFormat::Rgba32Float);
  FrameResources resources;
  auto surface = std::make_shared<draw::NativeSurface>();
  std::vector<std::uint8_t> green;
  for (int i = 0; i < 16 * 16; ++i) green.insert(green.end(), {0, 255, 0, 255});
  ASSERT_TRUE(surface->push_frame({.plane0 = green, .width = 16, .height = 16}, 9).has_value());
  draw::SurfaceRecord r = record(surface, {0, 0, 16, 16});
  // Position 1 is after the first instance and before the second.
  r.stream_position = 1;
  // Red covers the whole target and blue only the right half. Pixel 2 therefore shows whether the
  // video hides red, and pixel 12 whether blue hides the video.
  const std::vector<draw::Instance> frame{box({0, 0, 16, 16}, {1, 0, 0, 1}), box({8, 0, 8, 16}, {0, 0, 1, 1})};
  // The surfaces are handed over before prepare, which then readies the whole frame.
  renderer.prepare_surfaces(std::span(&r, 1));
  renderer.prepare(resources, frame, 16, 16);
  const auto target = gpu::testing::float_target(ctx, 16, 16);
  vk::CommandEncoder encoder(ctx.device, "frame");
  renderer.render(encoder, target.view, vk::LoadClear{});
  // Read before the submission, so a completion that arrives at once still counts as a change for
  // the loop below.
  const auto before = surface->completed_count();
  ASSERT_TRUE(renderer.submit(*ctx.queue, std::move(encoder)));
  // The frame's encoder was consumed by submit, so the readback uses one of its own.
  const auto pixels = target.read(ctx, vk::CommandEncoder(ctx.device, "read"));
  EXPECT_EQ(pixels.at(2, 2), (std::array<float, 4>{0, 1, 0, 1}));   // the video over the red box
  EXPECT_EQ(pixels.at(12, 2), (std::array<float, 4>{0, 0, 1, 1}));  // the blue box over the video
  EXPECT_GE(surface->submitted_count(), 1u);
  ctx.device->poll(true);
  while (surface->completed_count() == before) ctx.device->poll(true);
  EXPECT_EQ(surface->latest_timing()->frame_id, 9u);

  warm::ParkingSlot slot;
  // A second renderer, since parking takes ownership. The assertion on holds_surface_renderer
  // makes sure that the refusal is tested on a renderer that really has one.
  auto owned = std::make_unique<Renderer>(ctx, vk::TextureFormat::Rgba32Float);
  owned->prepare_surfaces(std::span(&r, 1));
  owned->prepare(resources, frame, 16, 16);
  ASSERT_TRUE(owned->holds_surface_renderer());
  slot.park(ctx, std::move(owned), std::chrono::seconds(300), std::chrono::nanoseconds(0));
  EXPECT_FALSE(slot.parked());
}

// The owner's mirrored flag reaches the frame: the video is shown flipped left to right,
// each texel still exactly on its own pixel.
TEST_F(SurfaceRendererTest, MirroredSurfaceShowsItsColumnsReversed) {
  using Rgba = std::array<float, 4>;
  // Four different colours, so any wrong column shows. Their channels are 0 or 1, which the
  // transfer curve leaves unchanged, and exact comparison works.
  const std::vector<Rgba> columns{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
  std::vector<std::uint8_t> bgra(columns.size() * 4);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const Rgba& c = columns[i];
    // The bytes are stored blue first, so the red and blue channels change places.
    bgra[4 * i + 0] = static_cast<std::uint8_t>(255 * c[2]);
    bgra[4 * i + 1] = static_cast<std::uint8_t>(255 * c[1]);
    bgra[4 * i + 2] = static_cast<std::uint8_t>(255 * c[0]);
    bgra[4 * i + 3] = 255;
  }
  // The unmirrored run is the control: it shows that the columns arrive in order when the flag is
  // off.
  for (const bool mirrored : {false, true}) {
    Renderer renderer(ctx, vk::TextureFormat::Rgba32Float);
    FrameResources resources;
    auto surface = std::make_shared<draw::NativeSurface>();
    ASSERT_TRUE(surface->push_frame({.plane0 = bgra, .width = 4, .height = 1}, 1).has_value());
    surface->set_mirrored(mirrored);
    draw::SurfaceRecord r = record(surface, {0, 0, 4, 1});
    r.stream_position = 1;
    // The black box lies under the video, so a pixel the video misses would read black, which is
    // none of the four colours.
    const std::vector<draw::Instance> frame{box({0, 0, 4, 1}, {0, 0, 0, 1})};
    renderer.prepare_surfaces(std::span(&r, 1));
    renderer.prepare(resources, frame, 4, 1);
    const auto target = gpu::testing::float_target(ctx, 4, 1);
    vk::CommandEncoder encoder(ctx.device, "frame");
    renderer.render(encoder, target.view, vk::LoadClear{});
    ASSERT_TRUE(renderer.submit(*ctx.queue, std::move(encoder)));
    const auto pixels = target.read(ctx, vk::CommandEncoder(ctx.device, "read"));
    for (std::uint32_t x = 0; x < 4; ++x) {
      // Mirrored, pixel 0 shows column 3, which is white, and pixel 3 shows column 0, which is
      // red.
      EXPECT_EQ(pixels.at(x, 0), columns[mirrored ? 3 - x : x]) << "mirrored " << mirrored << " column " << x;
    }
  }
}

}  // namespace
}  // namespace kelp::render
