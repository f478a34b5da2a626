// The same content painted at device scale 1 and 2 and drawn by the uber pipeline: at 2
// every glyph, text box and icon covers twice the pixels each way, and glyphs are
// rasterised at twice the pixels per em (the layout already carries the scale).
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <set>

#include "kelp/gpu/shaders/testing/uber_draw.h"
#include "kelp/paint/text_content.h"
#include "kelp/text/icon.h"
#include "kelp/text/layout.h"
#include "kelp/text/text_cx.h"

namespace kelp::paint {
namespace {

// Bounds of the covered pixels, with x1 and y1 one past the last. The starting values mean empty,
// so the first covered pixel replaces them all. An empty width is 0 - UINT32_MAX in unsigned
// arithmetic, which wraps to 1.
struct Ink {
  std::uint32_t x0 = UINT32_MAX, y0 = UINT32_MAX, x1 = 0, y1 = 0;
  double width() const { return x1 - x0; }
  double height() const { return y1 - y0; }
};

struct Painted {
  Ink glyphs, boxes, icon;
  std::set<float> ppems;
};

// Draws only the instances that `keep` accepts in a scene of their own, so glyphs, boxes and icon
// can be measured apart even where they overlap. Only atlas page 0 is supplied, so the kept glyphs
// must lie on it.
Ink ink_of(const text::TextCx& cx, float device_scale, const std::vector<draw::Instance>& all,
           const std::function<bool(const draw::Instance&)>& keep) {
  gpu::shaders::testing::UberScene scene{.width = static_cast<std::uint32_t>(160 * device_scale),
                                         .height = static_cast<std::uint32_t>(48 * device_scale)};
  std::copy_if(all.begin(), all.end(), std::back_inserter(scene.instances), keep);
  scene.atlas = cx.atlas.page(0).pixels;
  const auto px = gpu::shaders::testing::draw(scene);
  Ink ink;
  for (std::uint32_t y = 0; y < px.height; ++y) {
    for (std::uint32_t x = 0; x < px.width; ++x) {
      // Pixels below half coverage are ignored, so faint antialiased edges do not widen the
      // bounds.
      if (px.at(x, y)[3] < 0.5f) continue;
      ink = {std::min(ink.x0, x), std::min(ink.y0, y), std::max(ink.x1, x + 1), std::max(ink.y1, y + 1)};
    }
  }
  return ink;
}

Painted paint_at(float device_scale) {
  static const text::IconSource square{"<rect width=\"16\" height=\"16\"/>", 16};
  text::TextCx cx({}, "Inter", "Inter");
  text::TextStyle style;
  style.font_size = 16;
  TextContent t{.layout = text::layout_plain(cx, "Hello there", {}, style, 0, device_scale, text::unbounded),
                .color = {1, 1, 1, 1},
                .style = style};
  // Bytes 6 to 11 are the word "there". Its hover background, enabled by the link state below,
  // supplies the box instances that are measured.
  static const std::vector<el::TextLink> links = {
      {.details = el::LinkDetails{.hover = {.background = el::Color{0, 0, 1, 1}}}, .range = {6, 11}}};
  t.links = links;
  t.link_state = {.hovered = 0};
  std::vector<draw::Instance> instances;
  ContentFrame frame{.instances = &instances, .device_scale = device_scale, .text = &cx};
  ContentParams p;
  p.content_box = {4 * device_scale, 4 * device_scale, 120 * device_scale, 40 * device_scale};
  p.sizing_box = p.content_box;
  std::uint32_t glyphs = 0;
  content(frame, ContentNode{.text = &t}, p, glyphs);
  // The text has 11 characters, and the space between the words yields no glyph.
  EXPECT_EQ(glyphs, 10u);
  ContentParams icon = p;
  // Text ends at 120 and the icon starts at 130, so the filters below can tell them apart at x =
  // 125, though both have a second params component of 2.
  icon.content_box = {130 * device_scale, 8 * device_scale, 146 * device_scale, 24 * device_scale};
  icon.sizing_box = icon.content_box;
  icon.layout_size = {16, 16};
  content(frame, ContentNode{.icon = ContentIcon{.source = &square}}, icon, glyphs);
  Painted out;
  // The set gathers each distinct glyph size in the atlas, so a size rasterised by mistake beside
  // the right one would show up.
  for (const auto& [key, slot] : cx.atlas.glyph_slots) out.ppems.insert(std::bit_cast<float>(key.ppem_bits));
  out.glyphs = ink_of(cx, device_scale, instances, [&](const auto& in) {
    return in.params.y == 2.0f && in.rect.x < 125 * device_scale;
  });
  out.boxes = ink_of(cx, device_scale, instances, [](const auto& in) { return in.params.y == 0.0f; });
  out.icon = ink_of(cx, device_scale, instances, [&](const auto& in) {
    return in.params.y == 2.0f && in.rect.x >= 125 * device_scale;
  });
  return out;
}

TEST(DeviceScale, ContentAtTwiceTheScaleCoversTwiceThePixels) {
  const Painted one = paint_at(1);
  const Painted two = paint_at(2);
  EXPECT_EQ(one.ppems, std::set<float>{16});
  // The layout is already made at device scale 2, giving 16 × 2 = 32; applying the scale again
  // while painting would give 64.
  EXPECT_EQ(two.ppems, std::set<float>{32});  // never 64
  for (const auto& [name, a, b] : {std::tuple{"glyphs", one.glyphs, two.glyphs}, std::tuple{"boxes", one.boxes, two.boxes},
                                   std::tuple{"icon", one.icon, two.icon}}) {
    // Needed before the tolerances: two empty inks both have width 1, and 1 is within 2 of 2 × 1.
    ASSERT_GT(a.width(), 5.0) << name;
    EXPECT_NEAR(b.width(), 2 * a.width(), 2.0) << name;
    EXPECT_NEAR(b.height(), 2 * a.height(), 2.0) << name;
    EXPECT_NEAR(b.x0, 2.0 * a.x0, 2.0) << name;
  }
  // The icon sits on whole pixels at its footprint size, so its width must match exactly, with no
  // tolerance.
  EXPECT_EQ(one.icon.width(), 16.0);
  EXPECT_EQ(two.icon.width(), 32.0);
}

}  // namespace
}  // namespace kelp::paint
