// A small view painted through the renderer with the uber shader and compared with its
// committed golden image: text, a button-like box with a border and a drop shadow, and
// a list with separators and a highlighted row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelp/gpu/testing/gpu_test.h"
#include "kelp/paint/text_content.h"
#include "kelp/render/renderer.h"
#include "kelp/pixels/testing/golden_image.h"
#include "kelp/text/layout.h"
#include "kelp/text/text_cx.h"
#include "talvo_build_paths.h"

namespace kelp::paint {
namespace {

constexpr std::uint32_t WIDTH = 160, HEIGHT = 120;

draw::Instance box(draw::Vec4 rect, draw::Vec4 fill, float radius = 0) {
  return draw::Instance{.rect = rect, .radii = {radius, radius, radius, radius}, .fill = fill, .params = {0, 0, 0, 1},
                  .clip = draw::CLIP_UNBOUNDED};
}

void label(std::vector<draw::Instance>& stream, text::TextCx& cx, const std::string& words, float x, float y,
           el::Color color) {
  text::TextStyle style;
  style.font_size = 13;
  const paint::TextContent t{.layout = text::layout_plain(cx, words, {}, style, 0, 1, text::unbounded),
                             .color = color,
                             .style = style};
  paint::ContentFrame frame{.instances = &stream, .text = &cx};
  paint::ContentParams p;
  p.content_box = {x, y, x + 120, y + 18};
  p.sizing_box = p.content_box;
  std::uint32_t glyphs = 0;
  paint::content(frame, paint::ContentNode{.text = &t}, p, glyphs);
}

std::vector<draw::Instance> small_view(text::TextCx& cx) {
  std::vector<draw::Instance> stream;
  // The button: a soft shadow below a rounded box with a one-pixel border, and its label.
  draw::Instance shadow = box({12, 12, 72, 28}, {0, 0, 0, 0.35f}, 6);
  shadow.params = {0, 1, 3, 1};  // sigma 3
  stream.push_back(shadow);
  draw::Instance button = box({12, 10, 72, 28}, {0.80f, 0.88f, 1.0f, 1}, 6);
  button.border = {0.05f, 0.15f, 0.55f, 1};
  button.params.x = 1;
  stream.push_back(button);
  label(stream, cx, "Save", 30, 15, {0.05f, 0.1f, 0.3f, 1});
  // The list: three rows, the second highlighted, hairlines between them.
  const char* rows[] = {"Alpha", "Beta", "Gamma"};
  for (int i = 0; i < 3; ++i) {
    const float y = 54 + 20.0f * static_cast<float>(i);
    if (i == 1) stream.push_back(box({12, y, 136, 20}, {0.9f, 0.9f, 0.9f, 1}));
    if (i > 0) stream.push_back(box({12, y, 136, 1}, {0.6f, 0.6f, 0.6f, 1}));
    label(stream, cx, rows[i], 18, y + 2, {0.1f, 0.1f, 0.1f, 1});
  }
  return stream;
}

TEST(Golden, SmallViewMatchesItsGoldenImage) {
  const gpu::GpuContext& ctx = gpu::testing::context();
  text::TextCx cx({}, "Inter", "Inter");
  const std::vector<draw::Instance> stream = small_view(cx);
  render::Renderer renderer(ctx, gpu::vk::TextureFormat::Rgba8UnormSrgb);
  render::FrameResources resources{.atlas = &cx.atlas};
  renderer.prepare(resources, stream, WIDTH, HEIGHT);
  const gpu::OffscreenTarget target = renderer.offscreen_target(WIDTH, HEIGHT, gpu::vk::TextureFormat::Rgba8UnormSrgb);
  gpu::vk::CommandEncoder encoder(ctx.device, "frame");
  renderer.render(encoder, target.view, gpu::vk::LoadClear{{1, 1, 1, 1}});
  target.encode_copy(encoder);
  ASSERT_TRUE(renderer.submit(*ctx.queue, std::move(encoder)));
  pixels::RgbaImage frame{.width = WIDTH, .height = HEIGHT, .pixels = target.read_pixels(ctx)};
  ASSERT_EQ(frame.pixels.size(), std::size_t{WIDTH} * HEIGHT * 4);
  pixels::testing::expect_golden(frame, std::string(TALVO_SOURCE_DIR) + "/libs/kelp-paint/kelp/paint/goldens", "small_view",
                         std::string(TALVO_BINARY_DIR) + "/kelp-goldens");
}

}  // namespace
}  // namespace kelp::paint
