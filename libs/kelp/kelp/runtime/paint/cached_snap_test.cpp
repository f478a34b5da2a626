// A panel drawn into a retained layer looks as it does drawn directly: at a position
// off whole pixels its edges stay crisp and its text lands on the same pixels, whether
// the layer is drawn into its texture or placed from it. Its children are placed from
// the panel's corner on the device grid, where the layer's texture is drawn from.
// Through a window runtime's frames, its paint pass and the renderer on the software
// Vulkan device.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/gpu/testing/gpu_test.h"
#include "kelp/paint/testing/retained_layers.h"
#include "kelp/render/renderer.h"
#include "kelp/runtime/paint/testing/window.h"

namespace kelp::runtime::paint {
namespace {

using testing::Window;

// Read by the view: whether the panel is a cache root, and its scale.
bool cached = true;
float panel_scale = 1;

constexpr float left = 10.3f, top = 7.6f;  // the panel's corner, points, off the pixel grid

// A grey panel at (10.3, 7.6) holding a blue button and a line of text.
el::El panel_view(el::StateRef) {
  el::El panel = el::El::column()
                     .key("panel")
                     .size(150, 60)
                     .scale(panel_scale)
                     .background({0.8f, 0.8f, 0.8f, 1})
                     .child(el::El().key("button").size(60, 24).background({0, 0, 1, 1}).on_press(
                         [](testing::NoState&, el::Tx&) {}))
                     .child(el::El::text("Snapped words").key("words").color({0, 0, 0, 1}));
  panel.decor_mut().cache_root = cached;
  return el::El::column()
      .key("app")
      .size(320, 200)
      .padding_left(left)
      .padding_top(top)
      .align_items(el::item_align::start)
      .background({1, 1, 1, 1})
      .child(std::move(panel));
}

struct Frame {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // RGBA
  std::array<int, 3> at(std::uint32_t x, std::uint32_t y) const {
    const std::size_t i = (std::size_t{y} * width + x) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }
};

// Two frames of the panel view, each rendered and read back, with the cached layers
// each frame closed.
struct Drawn {
  Frame first, second;
  std::vector<kelp::paint::testing::ClosedLayer> first_layers, second_layers;
};

Drawn draw_panel(bool as_cached) {
  cached = as_cached;
  const gpu::GpuContext& ctx = gpu::testing::context();
  Window w(panel_view);
  render::Renderer renderer(ctx, gpu::vk::TextureFormat::Rgba8UnormSrgb);
  render::FrameResources resources{.atlas = &w.rt.text_cx->atlas};
  w.road.attach(renderer, resources);
  const auto present = [&] {
    const TargetSize size = w.road.prepared_size();
    const gpu::OffscreenTarget target =
        renderer.offscreen_target(size.width, size.height, gpu::vk::TextureFormat::Rgba8UnormSrgb);
    gpu::vk::CommandEncoder encoder(ctx.device, "frame");
    renderer.render(encoder, target.view, gpu::vk::LoadClear{{1, 1, 1, 1}});
    target.encode_copy(encoder);
    EXPECT_TRUE(renderer.submit(*ctx.queue, std::move(encoder)));
    return Frame{.width = size.width, .height = size.height, .pixels = target.read_pixels(ctx)};
  };
  Drawn d;
  w.frame(0);
  d.first = present();
  d.first_layers = kelp::paint::testing::closed_layers(w.road.tables().list.instances);
  w.frame(1.0 / 60);
  d.second = present();
  d.second_layers = kelp::paint::testing::closed_layers(w.road.tables().list.instances);
  return d;
}

// The largest difference of any channel between two frames of one size.
int largest_difference(const Frame& a, const Frame& b) {
  int most = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) most = std::max(most, std::abs(a.pixels[i] - b.pixels[i]));
  return most;
}

TEST(CachedSnap, ACachedPanelOffThePixelGridIsDrawnAsTheSamePanelUncached) {
  const Drawn direct = draw_panel(false);
  const Drawn layer = draw_panel(true);
  ASSERT_TRUE(direct.first_layers.empty());
  ASSERT_EQ(layer.first_layers.size(), 1u);
  EXPECT_FALSE(layer.first_layers[0].placed) << "the first frame draws the texture";
  ASSERT_EQ(layer.second_layers.size(), 1u);
  EXPECT_TRUE(layer.second_layers[0].placed) << "the second frame places it";
  ASSERT_EQ(direct.first.width, layer.first.width);
  ASSERT_EQ(direct.first.height, layer.first.height);

  // Crisp: the panel's edges lie on whole pixels (10.3 to 160.3 wide, 7.6 to 67.6 high),
  // with no blended column or row on either side.
  const std::array<int, 3> white{255, 255, 255}, grey = direct.first.at(100, 60), blue{0, 0, 255};
  EXPECT_NE(grey, white);
  for (const Frame* f : {&direct.first, &layer.first, &layer.second}) {
    EXPECT_EQ(f->at(9, 60), white);
    EXPECT_EQ(f->at(10, 60), grey);
    EXPECT_EQ(f->at(159, 60), grey);
    EXPECT_EQ(f->at(160, 60), white);
    EXPECT_EQ(f->at(100, 7), white);
    EXPECT_EQ(f->at(100, 8), grey);
    EXPECT_EQ(f->at(100, 67), grey);
    EXPECT_EQ(f->at(100, 68), white);
    EXPECT_EQ(f->at(10, 8), blue) << "the button at the panel's corner";
    EXPECT_EQ(f->at(69, 31), blue);
    EXPECT_EQ(f->at(70, 31), grey);
    EXPECT_EQ(f->at(69, 32), grey);
  }
  // The text and everything else land on the same pixels, drawn into the texture or
  // placed from it.
  EXPECT_LE(largest_difference(direct.first, layer.first), 1);
  EXPECT_LE(largest_difference(direct.second, layer.second), 1);
  // The text drew something: the frames hold dark pixels below the button.
  bool ink = false;
  for (std::uint32_t y = 32; y < 67; ++y)
    for (std::uint32_t x = 11; x < 159; ++x) ink = ink || layer.second.at(x, y)[0] < 100;
  EXPECT_TRUE(ink);
}

// Where the button takes input is where the layer draws it. A panel scaled by 1.003 about
// its centre has its corner off the 1/64-pixel device grid: cached, its children are
// placed from that corner on the grid; drawn directly, from the unrounded corner.
TEST(CachedSnap, ACachedPanelsChildrenArePlacedFromItsCornerOnTheDeviceGrid) {
  panel_scale = 1.003f;
  const auto button_corner = [](bool as_cached) {
    cached = as_cached;
    Window w(panel_view);
    w.frame(0);
    const commit::NodeId button = w.node("button").id;
    const auto& hits = w.road.tables().regions.hits;
    const auto hit = std::ranges::find_if(hits, [&](const auto& h) { return h.node == button; });
    EXPECT_NE(hit, hits.end()) << "cached " << as_cached;
    return hit == hits.end() ? std::array<float, 2>{} : std::array<float, 2>{hit->rect.x, hit->rect.y};
  };
  const auto direct = button_corner(false);
  const auto layer = button_corner(true);
  panel_scale = 1;
  const auto on_grid = [](float v) { return std::round(v * 64) / 64; };
  for (int axis = 0; axis < 2; ++axis) {
    EXPECT_NE(direct[axis], on_grid(direct[axis])) << "axis " << axis << ": the scaled corner lies off the grid";
    EXPECT_EQ(layer[axis], on_grid(direct[axis])) << "axis " << axis;
  }
}

}  // namespace
}  // namespace kelp::runtime::paint
