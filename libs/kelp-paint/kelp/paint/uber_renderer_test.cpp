// The real uber shader through the renderer: preparation uploads the stream and the
// glyph atlas, encoding draws plain instances, page runs and layer composites with it.
#include <gtest/gtest.h>

#include <algorithm>

#include "kelp/gpu/shaders/spirv.h"
#include "kelp/gpu/testing/gpu_test.h"
#include "kelp/paint/text_content.h"
#include "kelp/draw/display_list.h"
#include "kelp/render/renderer.h"
#include "kelp/text/layout.h"
#include "kelp/text/text_cx.h"

namespace kelp::paint {
namespace {

using draw::Instance;
using draw::Vec4;

render::UberShader uber() { return {.vertex = gpu::shaders::uber_vertex_spirv(), .fragment = gpu::shaders::uber_fragment_spirv()}; }

// A plain filled box. Its own clip is unbounded, so whatever cuts it in the picture comes from the
// scope around it.
Instance rect(Vec4 r, Vec4 fill) {
  Instance in;
  in.rect = r;
  in.fill = fill;
  in.params = {0, 0, 0, 1};
  in.clip = draw::CLIP_UNBOUNDED;
  return in;
}

// Rows follow each other without gaps, w pixels of 4 bytes each. Pixel (80, 8) at width 96 starts
// at (8 * 96 + 80) * 4 = 3392. The position must lie within the picture, as nothing is checked
// here.
std::array<int, 4> at(const std::vector<std::uint8_t>& px, std::uint32_t w, std::uint32_t x, std::uint32_t y) {
  const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
  return {px[i], px[i + 1], px[i + 2], px[i + 3]};
}

TEST(UberRenderer, TextRectsAndARoundedScopeInOneFrame) {
  const gpu::GpuContext& ctx = gpu::testing::context();
  render::Renderer renderer(ctx, gpu::vk::TextureFormat::Rgba8Unorm, uber());
  text::TextCx cx({}, "Inter", "Inter");
  text::TextStyle style;
  style.font_size = 16;
  const paint::TextContent t{.layout = text::layout_plain(cx, "Hi", {}, style, 0, 1, text::unbounded),
                             .color = {1, 1, 1, 1},
                             .style = style};
  std::vector<Instance> stream;
  paint::ContentFrame frame{.instances = &stream, .text = &cx};
  paint::ContentParams p;
  p.content_box = {2, 2, 60, 30};
  p.sizing_box = p.content_box;
  std::uint32_t glyphs = 0;
  paint::content(frame, paint::ContentNode{.text = &t}, p, glyphs);
  ASSERT_EQ(glyphs, 2u);
  // A scope at half opacity with rounded clip corners around two rects: a real composite.
  const std::size_t scope = stream.size();
  Instance layer;
  layer.rect = {64, 0, 32, 32};
  layer.fill = {0, 0, 0, 0.5f};
  layer.params = {0, 8, 0, 0};
  layer.clip = {64, 0, 96, 32};
  // The radii are packed against the layer's clip, so the clip has to be set first.
  layer.fade.w = draw::pack_clip_radii(layer.clip, {8, 8, 8, 8});
  stream.push_back(layer);
  stream.push_back(rect({64, 0, 32, 16}, {1, 0, 0, 1}));
  stream.push_back(rect({64, 16, 32, 16}, {0, 0, 1, 1}));
  std::vector<draw::SurfaceRecord> surfaces;
  std::vector<std::uint32_t> tags;
  draw::end_layer_scope(stream, surfaces, tags, scope, 0);
  ASSERT_EQ(draw::kind_of(stream.back()), 9);

  render::FrameResources resources{.atlas = &cx.atlas};
  renderer.prepare(resources, stream, 96, 32);
  const gpu::OffscreenTarget target = renderer.offscreen_target(96, 32, gpu::vk::TextureFormat::Rgba8Unorm);
  gpu::vk::CommandEncoder encoder(ctx.device, "frame");
  renderer.render(encoder, target.view, gpu::vk::LoadClear{});
  // The copy is recorded after the drawing and in the same encoder, so a single submit covers
  // both, and read_pixels() comes after that.
  target.encode_copy(encoder);
  ASSERT_TRUE(renderer.submit(*ctx.queue, std::move(encoder)));
  const auto px = target.read_pixels(ctx);
  ASSERT_EQ(px.size(), 96u * 32 * 4);

  int ink = 0;
  for (std::uint32_t y = 0; y < 32; ++y) {
    // Stops at x = 60, short of the scope that starts at 64, so just the text's pixels are
    // counted.
    for (std::uint32_t x = 0; x < 60; ++x) ink += at(px, 96, x, y)[3] > 128;
  }
  EXPECT_GT(ink, 20);  // the glyphs came from the uploaded atlas
  // Opaque red in a scope of opacity 0.5 comes out premultiplied: 255 * 0.5 is 127.5, stored as
  // 128 in both red and alpha.
  EXPECT_EQ(at(px, 96, 80, 8), (std::array<int, 4>{128, 0, 0, 128}));
  EXPECT_EQ(at(px, 96, 80, 24), (std::array<int, 4>{0, 0, 128, 128}));
  // The first and last pixel of the scope's square lie outside its corners of radius 8, so the
  // rects, square themselves, must not show there.
  EXPECT_EQ(at(px, 96, 64, 0)[3], 0);  // the clip's rounded corner
  EXPECT_EQ(at(px, 96, 95, 31)[3], 0);
}

}  // namespace
}  // namespace kelp::paint
