// An element whose overflow scrolls on an axis is a scroll viewport there:
// the wheel moves what it holds, which is cut at its edges, and a viewport
// that sticks to its end keeps sticking; overflow that is only hidden holds
// still. What the window shows is drawn through the renderer.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/gpu/testing/gpu_test.h"
#include "kelp/keys/gesture_entry.h"
#include "kelp/pixels/image_decode.h"
#include "kelp/render/renderer.h"
#include "kelp/runtime/paint/testing/window.h"

namespace kelp::runtime::paint {
namespace {

struct Case {
  const char* name;
  el::Overflow x, y;
  std::optional<el::ScrollKind> kind;  // set with `scroll` before the overflow
  std::vector<std::array<float, 2>> wheels;  // dx, dy over the area
  float moved_x, moved_y;              // how far the content moved afterwards
  bool cut;                            // whether it is cut at the area's edges
};

// app (320 x 200, white) > area (200 x 100 at the top left) > content (480 x
// 240, red) with a blue mark at (100, 60) and a green one at (100, 220), 20 x 20.
using Rgb = std::array<int, 3>;
constexpr Rgb kWhiteRgb{255, 255, 255}, kRedRgb{255, 0, 0}, kBlueRgb{0, 0, 255}, kGreenRgb{0, 255, 0};
Case g_case;
el::El area_view(el::StateRef) {
  const auto mark = [](const char* key, float top, el::Color c) {
    return el::El().key(key).absolute(100, top, std::nullopt, std::nullopt).size(20, 20).background(c);
  };
  el::El content = el::El()
                       .key("content")
                       .size(480, 240)
                       .background({1, 0, 0, 1})
                       .child(mark("blue", 60, {0, 0, 1, 1}))
                       .child(mark("green", 220, {0, 1, 0, 1}));
  el::El area = el::El::column().key("area").size(200, 100);
  if (g_case.kind) area = std::move(area).scroll(*g_case.kind);
  area = std::move(area).overflow(g_case.x, g_case.y).child(std::move(content));
  return el::El::column().key("app").size(320, 200).background({1, 1, 1, 1}).child(std::move(area));
}

// The window's frame as the renderer draws it on the software GPU.
pixels::RgbaImage drawn(testing::Window& w, render::Renderer& renderer) {
  const gpu::GpuContext& ctx = gpu::testing::context();
  const TargetSize size = w.road.prepared_size();
  const gpu::OffscreenTarget target = renderer.offscreen_target(size.width, size.height, gpu::vk::TextureFormat::Rgba8UnormSrgb);
  gpu::vk::CommandEncoder encoder(ctx.device, "frame");
  renderer.render(encoder, target.view, gpu::vk::LoadClear{{0.5, 0.5, 0.5, 1}});
  target.encode_copy(encoder);
  EXPECT_TRUE(renderer.submit(*ctx.queue, std::move(encoder)));
  return {.width = size.width, .height = size.height, .pixels = target.read_pixels(ctx)};
}

std::array<int, 3> rgb(const pixels::RgbaImage& image, int x, int y) {
  const std::size_t at = (static_cast<std::size_t>(y) * image.width + static_cast<std::size_t>(x)) * 4;
  return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2]};
}

TEST(OverflowScrollRoad, AnAxisWhoseOverflowScrollsMovesUnderTheWheelAndIsCutAtItsEdges) {
  using el::Overflow;
  const Case cases[] = {
      {"scrolls down", Overflow::Hidden, Overflow::Scroll, std::nullopt, {{0, -50}}, 0, -50, true},
      {"scrolls sideways", Overflow::Scroll, Overflow::Hidden, std::nullopt, {{-50, 0}}, -50, 0, true},
      {"sticks to its end from the first frame", Overflow::Hidden, Overflow::Scroll, el::ScrollKind::StickToEnd, {},
       0, -140, true},
      {"only hidden", Overflow::Hidden, Overflow::Hidden, std::nullopt, {{-30, -50}}, 0, 0, false},
  };
  render::Renderer renderer(gpu::testing::context(), gpu::vk::TextureFormat::Rgba8UnormSrgb);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_case = c;
    testing::Window w(area_view);
    render::FrameResources resources{.atlas = &w.rt.text_cx->atlas};
    w.road.attach(renderer, resources);
    w.frame(0.1);
    for (const auto& [dx, dy] : c.wheels) {
      gesture::queue_wheel(w.rt, {.dx = dx, .dy = dy, .x = 100, .y = 50, .precise = true});
      for (int i = 0; i < 10; ++i) w.frame(0.1);
    }
    w.frame(0.1);
    const pixels::RgbaImage frame = drawn(w, renderer);
    // Each mark's middle, moved with the content: its colour inside the area,
    // the window's white past the area's edges once the content is cut there.
    struct Mark {
      float x, y;
      std::array<int, 3> colour;
    };
    for (const Mark& m : {Mark{110, 70, kBlueRgb}, Mark{110, 230, kGreenRgb}}) {
      const float x = m.x + c.moved_x, y = m.y + c.moved_y;
      if (x < 0 || y < 0 || x >= 320 || y >= 200) continue;
      const bool inside = x < 200 && y < 100;
      const std::array<int, 3> want = inside || !c.cut ? m.colour : kWhiteRgb;
      const std::array<int, 3> got = rgb(frame, static_cast<int>(x), static_cast<int>(y));
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 2) << "the mark at " << m.x << ", " << m.y;
    }
    // The content shows inside the area, and ends at its right and lower edges when it is cut.
    const std::array<int, 3> within = rgb(frame, 20, 20), beside = rgb(frame, 250, 50), below = rgb(frame, 50, 150);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(within[k], kRedRgb[k], 2) << "inside the area";
      if (!c.cut) continue;
      EXPECT_NEAR(beside[k], kWhiteRgb[k], 2) << "beside the area";
      EXPECT_NEAR(below[k], kWhiteRgb[k], 2) << "below the area";
    }
  }
}

}  // namespace
}  // namespace kelp::runtime::paint
