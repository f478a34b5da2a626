// Pictures decoded off the frame's thread, through the whole road: the frame that first
// asks for an element's picture draws the element without it (its placeholder) and does
// not wait; the decode's answer wakes the runtime through its wake handle, as a live
// value written on another thread does, and the frame that follows draws the picture.
// A large picture is reduced for its box off the frame's thread too. A source that
// cannot be read leaves its element on its placeholder and the window running.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "kelp/el/el.h"
#include "kelp/gpu/testing/gpu_test.h"
#include "kelp/paint/testing/retained_layers.h"
#include "kelp/pixels/testing/golden_image.h"
#include "kelp/render/renderer.h"
#include "kelp/runtime/paint/testing/pictures.h"
#include "kelp/runtime/paint/testing/window.h"

namespace kelp::runtime::paint {
namespace {

namespace fs = std::filesystem;
using testing::HostWakes;
using testing::Window;

constexpr draw::Vec4 kRoadPlaceholder{0.25f, 0.5f, 0.75f, 1};

std::vector<std::string> shown_sources;  // the pictures the view shows, set by each test

bool cached_panel = false;  // the pictures sit in a cached layer

el::El pictures_view(el::StateRef) {
  el::El row =
      el::El::column().key("app").size(320, 200).direction(el::FlexDirection::Row).align_items(el::item_align::start);
  for (std::size_t i = 0; i < shown_sources.size(); ++i) {
    el::El picture = el::El::column().key("picture" + std::to_string(i)).size(40, 40).background(
        {kRoadPlaceholder.x, kRoadPlaceholder.y, kRoadPlaceholder.z, kRoadPlaceholder.w});
    picture.decor_mut().image = el::ImageSource{.source = shown_sources[i], .srcset = std::nullopt, .fit = el::ImageFit::Fill};
    row = std::move(row).child(std::move(picture));
  }
  row.decor_mut().cache_root = cached_panel;
  return el::El::column().key("window").size(320, 200).child(std::move(row));
}

class ImageDecodeRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("kelp-image-decode-road-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override {
    shown_sources.clear();
    cached_panel = false;
    fs::remove_all(folder_);
  }
  std::string grey_png(const std::string& name, std::uint32_t side) {
    const fs::path path = folder_ / name;
    EXPECT_TRUE(pixels::testing::write_png(
        path, {.width = side, .height = side, .pixels = std::vector<std::uint8_t>(std::size_t{side} * side * 4, 128)}));
    return path.string();
  }
  static std::size_t drawn(const Window& w, draw::InstanceKind kind) { return w.of_kind(kind).size(); }
  static std::size_t placeholders(const Window& w) {
    return static_cast<std::size_t>(std::ranges::count_if(
        w.of_kind(draw::InstanceKind::Rect), [](const draw::Instance& in) { return in.fill == kRoadPlaceholder; }));
  }

  fs::path folder_;
};

TEST_F(ImageDecodeRoad, TheFrameThatAsksForAPictureDrawsItsPlaceholderAndTheFrameAfterTheWakeDrawsThePicture) {
  shown_sources = {grey_png("grey.png", 512)};
  Window w(pictures_view);
  const HostWakes host(w.rt);
  w.frame(0);
  EXPECT_EQ(drawn(w, draw::InstanceKind::Image), 0u);  // not waited for
  EXPECT_EQ(placeholders(w), 1u);
  EXPECT_EQ(w.road.images().sources().waiting(), 1u);
  // The answer wakes the runtime; the one frame after it draws the picture over the box.
  EXPECT_EQ(testing::frame_until_pictures(w.rt, w.road, host), 1);
  EXPECT_GE(host.wakes(), 1u);
  EXPECT_EQ(drawn(w, draw::InstanceKind::Image), 1u);
  EXPECT_EQ(placeholders(w), 1u);  // the box's own background stays under it
}

// A picture too large to reduce within a frame (over a megapixel) is reduced for its box
// off the frame's thread as well: the frame that takes the decoded picture asks for the
// copy and still draws the placeholder, and the frame after the copy's wake draws it.
TEST_F(ImageDecodeRoad, ALargePictureIsReducedForItsBoxOffTheFramesThread) {
  shown_sources = {grey_png("large.png", 1100)};
  Window w(pictures_view);
  const HostWakes host(w.rt);
  w.frame(0);
  ASSERT_TRUE(testing::frame_after_wake(w.rt, host));  // the decoded picture is taken
  const pixels::SourceImages& sources = w.road.images().sources();
  ASSERT_EQ(sources.waiting(), 0u);
  EXPECT_EQ(sources.reducing(), 1u);
  EXPECT_EQ(drawn(w, draw::InstanceKind::Image), 0u);
  EXPECT_TRUE(w.road.images().atlas().entries.empty());  // nor the whole picture placed meanwhile
  EXPECT_EQ(testing::frame_until_pictures(w.rt, w.road, host), 1);
  EXPECT_EQ(drawn(w, draw::InstanceKind::Image), 1u);
  // 1100 halved four times (69) still covers the 40-point box; five times would not.
  const pixels::ImageAtlas& atlas = w.road.images().atlas();
  ASSERT_EQ(atlas.entries.size(), 1u);
  EXPECT_EQ(atlas.entries.begin()->second.width, 69u);
}

// A source that is a folder (reading one fails with EISDIR) is refused like any source
// that cannot be read: its element keeps its placeholder, the other pictures are drawn,
// and the window goes on framing.
TEST_F(ImageDecodeRoad, AFolderAsASourceIsRefusedAndTheWindowRunsOn) {
  fs::create_directories(folder_ / "a folder.png");
  shown_sources = {(folder_ / "a folder.png").string(), grey_png("grey.png", 8)};
  Window w(pictures_view);
  const HostWakes host(w.rt);
  w.frame(0);
  ASSERT_TRUE(testing::frame_until_pictures(w.rt, w.road, host));
  EXPECT_EQ(drawn(w, draw::InstanceKind::Image), 1u);
  EXPECT_EQ(placeholders(w), 2u);
  EXPECT_TRUE(w.road.images().sources().refusal(shown_sources[0]));
  w.frame(0.1);
  EXPECT_EQ(drawn(w, draw::InstanceKind::Image), 1u);
  EXPECT_EQ(w.road.images().sources().waiting(), 0u);  // not retried
}

// A cached layer drawn while its picture was decoded holds the placeholder: the frame the
// picture arrives in draws the layer again instead of placing the renderer's texture.
TEST_F(ImageDecodeRoad, ACachedLayerIsDrawnAgainWhenItsPictureArrives) {
  shown_sources = {grey_png("grey.png", 16)};
  cached_panel = true;
  const gpu::GpuContext& ctx = gpu::testing::context();
  Window w(pictures_view);
  render::Renderer renderer(ctx, gpu::vk::TextureFormat::Rgba8UnormSrgb);
  render::FrameResources resources{.atlas = &w.rt.text_cx->atlas};
  w.road.attach(renderer, resources);
  const auto present = [&] {
    const TargetSize size = w.road.prepared_size();
    const gpu::OffscreenTarget target =
        renderer.offscreen_target(size.width, size.height, gpu::vk::TextureFormat::Rgba8UnormSrgb);
    gpu::vk::CommandEncoder encoder(ctx.device, "frame");
    renderer.render(encoder, target.view, gpu::vk::LoadClear{{1, 1, 1, 1}});
    EXPECT_TRUE(renderer.submit(*ctx.queue, std::move(encoder)));
  };
  const HostWakes host(w.rt);
  w.frame(0);
  present();
  const auto first = kelp::paint::testing::closed_layers(w.road.tables().list.instances);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_FALSE(first[0].placed);
  EXPECT_EQ(drawn(w, draw::InstanceKind::Image), 0u);
  ASSERT_EQ(testing::frame_until_pictures(w.rt, w.road, host), 1);
  const auto arrived = kelp::paint::testing::closed_layers(w.road.tables().list.instances);
  ASSERT_EQ(arrived.size(), 1u);
  EXPECT_FALSE(arrived[0].placed);
  EXPECT_NE(arrived[0].content_key, first[0].content_key);
  EXPECT_EQ(drawn(w, draw::InstanceKind::Image), 1u);
  present();
  // Still from then on: placed from the texture holding the picture.
  w.frame(1.0 / 60);
  const auto still = kelp::paint::testing::closed_layers(w.road.tables().list.instances);
  ASSERT_EQ(still.size(), 1u);
  EXPECT_TRUE(still[0].placed);
}

}  // namespace
}  // namespace kelp::runtime::paint
