// A small real view committed through the runtime and the commit driver, built into a
// display list by the runtime's paint pass, drawn by the renderer with the uber shader
// into an offscreen target on the software Vulkan device (validation on) and compared
// with its committed golden image, at device scale 1 and 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/gpu/testing/gpu_test.h"
#include "kelp/pixels/testing/golden_image.h"
#include "kelp/runtime/paint/paint_service.h"
#include "kelp/runtime/paint/window_services.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"
#include "talvo_build_paths.h"

namespace kelp::runtime::paint {
namespace {

constexpr float kGoldenWidth = 160, kGoldenHeight = 120;  // points

struct GoldenState {};

el::El row(const char* words, bool highlighted) {
  el::El r = el::El::text(words).key(words).color({0.1f, 0.1f, 0.1f, 1}).padding_x(6).padding_y(2).size(136, 22);
  if (highlighted) r = std::move(r).background({0.9f, 0.9f, 0.9f, 1});
  return std::move(r).border_sides(1, 0, 0, 0, {0.6f, 0.6f, 0.6f, 1});
}

// Text on a button-like box with a border and a drop shadow, over a list of three rows
// (the middle one highlighted) with hairlines between them. Sizes are whole points so
// that the boxes at scale 2 are exactly twice those at scale 1 after pixel snapping.
el::El golden_view(el::StateRef) {
  el::El button = el::El::text("Save")
                      .key("save")
                      .color({0.05f, 0.1f, 0.3f, 1})
                      .padding_x(16)
                      .padding_y(4)
                      .height(26)
                      .background({0.80f, 0.88f, 1.0f, 1})
                      .border(1, {0.05f, 0.15f, 0.55f, 1})
                      .radius(6)
                      .shadow({.y = 2, .blur = 6, .color = {0, 0, 0, 0.35f}});
  el::El list = el::El::column().key("list").child(row("Alpha", false)).child(row("Beta", true)).child(row("Gamma", false));
  return el::El::column()
      .key("app")
      .size(kGoldenWidth, kGoldenHeight)
      .padding(12)
      .gap(14)
      .background({1, 1, 1, 1})
      .align_items(el::item_align::start)
      .child(std::move(button))
      .child(std::move(list));
}

struct Painted {
  pixels::RgbaImage frame;
  std::vector<draw::Instance> instances;
  std::set<float> ppems;
};

Painted paint_at(float scale) {
  const gpu::GpuContext& ctx = gpu::testing::context();
  runtime::Services services = window_services();
  PaintRoad& road = dynamic_cast<PaintRoad&>(*services.paint);
  runtime::Runtime rt({}, golden_view, runtime::app_state(GoldenState{}), false,
                      std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"), kGoldenWidth,
                      kGoldenHeight, scale, std::move(services));
  render::Renderer renderer(ctx, gpu::vk::TextureFormat::Rgba8UnormSrgb);
  render::FrameResources resources{.atlas = &rt.text_cx->atlas};
  road.attach(renderer, resources);
  rt.frame(0.0, 0.0);
  EXPECT_EQ(rt.commit_count, 1u);
  EXPECT_GE(road.builds(), 1u);
  const TargetSize size = road.prepared_size();
  EXPECT_EQ(size.width, static_cast<std::uint32_t>(kGoldenWidth * scale));
  const gpu::OffscreenTarget target = renderer.offscreen_target(size.width, size.height, gpu::vk::TextureFormat::Rgba8UnormSrgb);
  gpu::vk::CommandEncoder encoder(ctx.device, "frame");
  renderer.render(encoder, target.view, gpu::vk::LoadClear{{1, 1, 1, 1}});
  target.encode_copy(encoder);
  EXPECT_TRUE(renderer.submit(*ctx.queue, std::move(encoder)));
  Painted out{.frame = {.width = size.width, .height = size.height, .pixels = target.read_pixels(ctx)},
              .instances = road.tables().list.instances};
  for (const auto& [key, slot] : rt.text_cx->atlas.glyph_slots) out.ppems.insert(std::bit_cast<float>(key.ppem_bits));
  return out;
}

std::vector<draw::Instance> of_kind(const std::vector<draw::Instance>& all, draw::InstanceKind kind) {
  std::vector<draw::Instance> out;
  std::ranges::copy_if(all, std::back_inserter(out), [&](const auto& in) { return draw::kind_of(in) == static_cast<int>(kind); });
  return out;
}

void expect_golden(const Painted& p, const std::string& name) {
  pixels::testing::expect_golden(p.frame, std::string(TALVO_SOURCE_DIR) + "/libs/kelp/kelp/runtime/paint/goldens", name,
                                 std::string(TALVO_BINARY_DIR) + "/kelp-goldens");
}

TEST(Golden, CommittedViewThroughTheWholeRoadMatchesItsGoldenImages) {
  const Painted one = paint_at(1);
  const Painted two = paint_at(2);
  expect_golden(one, "committed_view_1x");
  expect_golden(two, "committed_view_2x");

  // Glyphs are rasterised at twice the pixels per em at scale 2, never four times.
  EXPECT_EQ(one.ppems, std::set<float>{13});
  EXPECT_EQ(two.ppems, std::set<float>{26});
  // The same instances, every box at twice the pixel size and place.
  ASSERT_EQ(one.instances.size(), two.instances.size());
  const auto boxes1 = of_kind(one.instances, draw::InstanceKind::Rect);
  const auto boxes2 = of_kind(two.instances, draw::InstanceKind::Rect);
  ASSERT_EQ(boxes1.size(), boxes2.size());
  ASSERT_FALSE(boxes1.empty());
  for (std::size_t i = 0; i < boxes1.size(); ++i) {
    const draw::Vec4 a = boxes1[i].rect, b = boxes2[i].rect;
    EXPECT_EQ((draw::Vec4{2 * a.x, 2 * a.y, 2 * a.z, 2 * a.w}), b) << "box " << i;
  }
  const auto glyphs1 = of_kind(one.instances, draw::InstanceKind::Glyph);
  const auto glyphs2 = of_kind(two.instances, draw::InstanceKind::Glyph);
  ASSERT_EQ(glyphs1.size(), std::string("SaveAlphaBetaGamma").size());
  ASSERT_EQ(glyphs1.size(), glyphs2.size());
  for (std::size_t i = 0; i < glyphs1.size(); ++i) {
    EXPECT_NEAR(glyphs2[i].rect.x, 2 * glyphs1[i].rect.x, 2.0f) << "glyph " << i;
    EXPECT_NEAR(glyphs2[i].rect.y, 2 * glyphs1[i].rect.y, 2.0f) << "glyph " << i;
    EXPECT_NEAR(glyphs2[i].rect.z, 2 * glyphs1[i].rect.z, 2.0f) << "glyph " << i;
  }
}

}  // namespace
}  // namespace kelp::runtime::paint
