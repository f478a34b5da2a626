// Image elements through the whole road: their sources read from PNG files off the
// frame's thread, placed in the window's image atlas by the paint pass, uploaded with the
// frame and drawn by the uber shader into an offscreen target on the software Vulkan
// device (validation on).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "kelp/el/el.h"
#include "kelp/gpu/testing/gpu_test.h"
#include "kelp/pixels/testing/golden_image.h"
#include "kelp/runtime/paint/paint_service.h"
#include "kelp/runtime/paint/testing/pictures.h"
#include "kelp/runtime/paint/window_services.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"

namespace kelp::runtime::paint {
namespace {

namespace fs = std::filesystem;
using pixels::RgbaImage;

constexpr float IMAGE_WIDTH = 160, IMAGE_HEIGHT = 140;  // points

struct ImageState {};

// The pictures the view shows, written by the test before the first frame.
std::string halves_source, green_source, missing_source;

el::El picture(const std::string& source, el::ImageFit fit, float w, float h) {
  el::El e = el::El::column().key(source + std::to_string(static_cast<int>(fit))).size(w, h);
  e.decor_mut().image = el::ImageSource{.source = source, .srcset = std::nullopt, .fit = fit};
  return e;
}

el::El image_view(el::StateRef) {
  return el::El::column()
      .key("app")
      .size(IMAGE_WIDTH, IMAGE_HEIGHT)
      .background({1, 1, 1, 1})
      .align_items(el::item_align::start)
      .child(picture(halves_source, el::ImageFit::Contain, 80, 40))
      .child(picture(halves_source, el::ImageFit::Cover, 40, 40))
      .child(picture(missing_source, el::ImageFit::Fill, 40, 40))
      .child(picture(green_source, el::ImageFit::Fill, 16, 8));
}

// Left half red, right half blue.
RgbaImage halves(std::uint32_t w, std::uint32_t h) {
  RgbaImage image{.width = w, .height = h, .pixels = {}};
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x)
      image.pixels.insert(image.pixels.end(), x < w / 2 ? std::initializer_list<std::uint8_t>{255, 0, 0, 255}
                                                         : std::initializer_list<std::uint8_t>{0, 0, 255, 255});
  return image;
}

RgbaImage green(std::uint32_t w, std::uint32_t h) {
  RgbaImage image{.width = w, .height = h, .pixels = {}};
  for (std::uint32_t i = 0; i < w * h; ++i) image.pixels.insert(image.pixels.end(), {0, 255, 0, 255});
  return image;
}

std::array<int, 3> rgb(const RgbaImage& frame, std::uint32_t x, std::uint32_t y) {
  const std::size_t i = (std::size_t{y} * frame.width + x) * 4;
  return {frame.pixels[i], frame.pixels[i + 1], frame.pixels[i + 2]};
}

TEST(ImageContent, PicturesFromFilesAreFittedPlacedAndDrawn) {
  const fs::path folder = fs::temp_directory_path() / ("kelp-image-content-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  // Gone when the test ends, however it ends: the pictures are read until their answers.
  const struct Removed {
    fs::path folder;
    ~Removed() { fs::remove_all(folder); }
  } removed{folder};
  halves_source = (folder / "halves.png").string();
  green_source = "file://" + (folder / "green.png").string();
  missing_source = (folder / "missing.png").string();
  ASSERT_TRUE(pixels::testing::write_png(halves_source, halves(4, 2)));
  ASSERT_TRUE(pixels::testing::write_png(folder / "green.png", green(64, 32)));

  const gpu::GpuContext& ctx = gpu::testing::context();
  runtime::Services services = window_services();
  PaintRoad& road = dynamic_cast<PaintRoad&>(*services.paint);
  runtime::Runtime rt({}, image_view, runtime::app_state(ImageState{}), false,
                      std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"), IMAGE_WIDTH,
                      IMAGE_HEIGHT, 1, std::move(services));
  render::Renderer renderer(ctx, gpu::vk::TextureFormat::Rgba8UnormSrgb);
  render::FrameResources resources{.atlas = &rt.text_cx->atlas};
  road.attach(renderer, resources);
  const testing::HostWakes host(rt);
  rt.frame(0.0, 0.0);
  // The pictures are decoded off the frame's thread; the frames after their wakes draw them.
  ASSERT_TRUE(testing::frame_until_pictures(rt, road, host));

  const auto& instances = road.tables().list.instances;
  const auto images = std::ranges::count_if(instances, [](const draw::Instance& in) {
    return draw::kind_of(in) == static_cast<int>(draw::InstanceKind::Image);
  });
  EXPECT_EQ(images, 3);  // the missing picture draws nothing
  // The 64 x 32 picture drawn at 16 x 8 sits in the atlas halved twice, not whole.
  const pixels::ImageAtlas& atlas = road.images().atlas();
  EXPECT_TRUE(std::ranges::any_of(atlas.entries, [](const auto& kv) { return kv.second.width == 16 && kv.second.height == 8; }));
  EXPECT_FALSE(std::ranges::any_of(atlas.entries, [](const auto& kv) { return kv.second.width == 64; }));
  EXPECT_FALSE(atlas.pages.empty() || atlas.pages[0].dirty);  // uploaded with the frame

  const TargetSize size = road.prepared_size();
  const gpu::OffscreenTarget target = renderer.offscreen_target(size.width, size.height, gpu::vk::TextureFormat::Rgba8UnormSrgb);
  gpu::vk::CommandEncoder encoder(ctx.device, "frame");
  renderer.render(encoder, target.view, gpu::vk::LoadClear{{1, 1, 1, 1}});
  target.encode_copy(encoder);
  ASSERT_TRUE(renderer.submit(*ctx.queue, std::move(encoder)));
  const RgbaImage frame{.width = size.width, .height = size.height, .pixels = target.read_pixels(ctx)};

  struct Probe {
    std::uint32_t x, y;
    std::array<int, 3> colour;
  };
  for (const Probe& p : {Probe{10, 20, {255, 0, 0}},     // contain: the whole picture over the box
                         Probe{70, 20, {0, 0, 255}},     //
                         Probe{100, 20, {255, 255, 255}},  // beside the box
                         Probe{4, 60, {255, 0, 0}},      // cover: the middle of the picture
                         Probe{36, 60, {0, 0, 255}},     //
                         Probe{20, 100, {255, 255, 255}},  // the missing picture
                         Probe{8, 124, {0, 255, 0}}}) {
    const auto got = rgb(frame, p.x, p.y);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], p.colour[c], 2) << "at " << p.x << ", " << p.y << " channel " << c;
  }
}

}  // namespace
}  // namespace kelp::runtime::paint
