#include "kelp/paint/build/box.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kelp/gpu/shaders/testing/uber_draw.h"

namespace kelp::paint::build {
namespace {

TEST(BorderWidth, WholeDevicePixelsWithTolerance) {
  struct Case {
    float points, device, node, want;
  };
  const Case cases[] = {
      {0.3f, 2, 1, 1}, {1.49f, 2, 1, 2}, {1.5f, 2, 1, 3}, {0, 2, 1, 0}, {-0.3f, 2, 1, -1}, {1, 2, 0.5f, 1},
      {0.99f, 1, 1, 1},  // 0.99 + 1/64 floors to 1
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(snap_width(c.points, c.device, c.node), c.want) << c.points;
}

TEST(Border, PerSideWidthsAndBottomColour) {
  kelp_motion::Scene scene;
  const Border sides = border_of(scene, 1,
                                 {.width_points = 1, .colour = {0, 0, 0, 1}, .per_side = true, .side_widths = {0, 2, 0, 0}});
  EXPECT_FLOAT_EQ(sides.width, 1);
  EXPECT_EQ(sides.uv, (Vec4{0, 2, 0, 0}));  // a zero side is not raised to a pixel
  const Border bottom =
      border_of(scene, 1, {.width_points = 1, .colour = {0, 0, 1, 1}, .bottom_colour = el::Color{0, 0, 1, 1}});
  EXPECT_EQ(bottom.kind, 4);  // declared, even when equal to the border colour
  EXPECT_EQ(bottom.uv, (Vec4{0, 0, 1, 1}));
  const Border none = border_of(scene, 1, {.width_points = 0, .colour = {0, 0, 0, 1}});
  EXPECT_FALSE(none.visible);
  EXPECT_EQ(none.colour, Vec4{});
}

BoxRecord box_at(float w, float h) {
  return {.rect = {10, 20, w, h}, .geometry_scale = 1, .device_scale = 1};
}

Border solid_border(float width) {
  return {.width = width, .colour = {0, 0, 0, 1}, .sides = {width, width, width, width}, .visible = true};
}

TEST(BoxInstances, BorderOnlyRingsSplitIntoBandsWhenLarge) {
  std::vector<draw::Instance> big, small;
  push_box(big, box_at(300, 200), {.colours = {.folded = true}, .border = solid_border(1)});
  ASSERT_EQ(big.size(), 4u);
  // m = 0 radii + 1 border + 0.5 + 1 = 2.5; grow 2 * 0 + 1 = 1.
  EXPECT_EQ(big[0].uv, (Vec4{-1, -1, -301, 2.5f}));
  EXPECT_EQ(big[1].uv, (Vec4{-1, 2.5f, -2.5f, 197.5f}));
  EXPECT_EQ(big[2].uv, (Vec4{297.5f, 2.5f, -301, 197.5f}));
  EXPECT_EQ(big[3].uv, (Vec4{-1, 197.5f, -301, 201}));
  for (const auto& b : big) EXPECT_EQ(b.params, (Vec4{1, 0, 0, 1}));
  push_box(small, box_at(50, 50), {.colours = {.folded = true}, .border = solid_border(1)});
  ASSERT_EQ(small.size(), 1u);
  EXPECT_EQ(small[0].uv, Vec4{});
}

TEST(BoxInstances, PerSideOrBottomColourBordersAreNeverBanded) {
  std::vector<draw::Instance> out;
  Border b = solid_border(1);
  b.per_side = true;
  push_box(out, box_at(300, 200), {.colours = {.folded = true}, .border = b});
  EXPECT_EQ(out.size(), 1u);
}

TEST(BoxInstances, FaintFillAloneAppendsNothing) {
  std::vector<draw::Instance> out;
  BoxParts parts{.colours = {.fill = {0, 0, 0, 0.0004f}, .fill_alpha = 0.0004f, .folded = true}};
  push_box(out, box_at(50, 50), parts);
  EXPECT_TRUE(out.empty());
  parts.border = solid_border(1);
  push_box(out, box_at(50, 50), parts);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_FLOAT_EQ(out[0].fill.w, 0.0004f);  // the combined box carries the faint fill
}

TEST(BoxInstances, DeferredBorderLeavesTheFillInsetUnderIt) {
  BoxRecord box = box_at(100, 60);
  box.signed_radii = {8, 8, 8, 8};
  std::vector<draw::Instance> out;
  const Border border = solid_border(2);
  push_box(out, box, {.colours = {.fill = {1, 1, 1, 1}, .fill_alpha = 1, .folded = true}, .border = border,
                      .defer_border = true});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].rect, (Vec4{11, 21, 98, 58}));
  EXPECT_EQ(out[0].radii, (Vec4{7, 7, 7, 7}));
  EXPECT_EQ(out[0].border, Vec4{});
  push_deferred_ring(out, box, border);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1].params, (Vec4{2, 0, 0, 1}));
  EXPECT_EQ(out[1].fill, Vec4{});
}

TEST(BoxInstances, OverlayAboveTheFillWhenAGradientIsPresent) {
  std::vector<draw::Instance> out;
  push_box(out, box_at(50, 50),
           {.colours = {.fill = {1, 0, 0, 1}, .overlay = {0, 0, 0.2f, 0.2f}, .fill_alpha = 1, .folded = false},
            .border = solid_border(1),
            .has_gradient = true});
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].fill, (Vec4{1, 0, 0, 1}));
  EXPECT_EQ(out[0].border, Vec4{});
  EXPECT_EQ(out[1].fill, (Vec4{0, 0, 0.2f, 0.2f}));
  EXPECT_EQ(out[1].border, (Vec4{0, 0, 0, 1}));
}

TEST(Shadows, BlurredShadowWithAHoleAndPlainRings) {
  BoxRecord box = box_at(100, 50);
  box.radii = {4, 4, 4, 4};
  box.signed_radii = box.radii;
  box.device_scale = 2;
  box.geometry_scale = 2;
  box.paint_opacity = 0.5f;
  box.hole = true;
  box.hole_radius = 4;
  std::vector<draw::Instance> out;
  paint_shadow(out, {.x = 0, .y = 2, .blur = 6, .spread = 1}, {0, 0, 0, 1}, box);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].rect, (Vec4{8, 22, 104, 54}));
  EXPECT_EQ(out[0].radii, (Vec4{6, 6, 6, 4}));
  EXPECT_EQ(out[0].params, (Vec4{0, 1, 6, 1}));
  EXPECT_EQ(out[0].uv, (Vec4{2, -2, 100, 50}));
  EXPECT_EQ(out[0].fill, (Vec4{0, 0, 0, 0.5f}));
  box.hole = false;
  paint_shadow(out, {.spread = 1}, {0, 0, 0, 1}, box);  // no offset, no blur, spread: a ring
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1].params, (Vec4{2, 0, 0, 1}));
  paint_shadow(out, {}, {0, 0, 0, 1}, box);  // nothing to show
  EXPECT_EQ(out.size(), 2u);
}

// A big border ring that the box emitter splits into four bands draws, through the uber
// pipeline, exactly the pixels of the same ring drawn as one instance: the bands meet
// without gaps or overlaps and leave only the empty interior undrawn.
TEST(BoxGpu, BandedRingDrawsThePixelsOfTheWholeRing) {
  struct Case {
    const char* name;
    std::array<float, 4> radii;  // negative: continuous corners
    float width;
  };
  const Case cases[] = {
      {"square corners", {0, 0, 0, 0}, 1},
      {"circular corners", {8, 8, 8, 8}, 2},
      {"continuous corners", {-10, -10, -10, -10}, 3},
      {"mixed corners", {12, 0, 6, -4}, 2},
  };
  using gpu::shaders::testing::UberScene;
  for (const Case& c : cases) {
    BoxRecord box{.rect = {4, 6, 160, 140}, .signed_radii = c.radii, .geometry_scale = 1, .device_scale = 1};
    for (std::size_t i = 0; i < 4; ++i) box.radii[i] = std::fabs(c.radii[i]);
    const Border border{.width = c.width,
                        .colour = {0.1f, 0.3f, 0.6f, 0.75f},
                        .sides = {c.width, c.width, c.width, c.width},
                        .visible = true};
    UberScene banded{.width = 170, .height = 150, .format = gpu::vk::TextureFormat::Rgba32Float};
    push_box(banded.instances, box, {.colours = {.folded = true}, .border = border});
    ASSERT_EQ(banded.instances.size(), 4u) << c.name;
    UberScene whole = banded;
    whole.instances = {banded.instances[0]};
    whole.instances[0].uv = {};  // the band window is all that tells a band from the ring
    const auto got = gpu::shaders::testing::draw(banded);
    const auto want = gpu::shaders::testing::draw(whole);
    // Float rounding only: a band finds its edges from its own window, and a pixel centre half a
    // pixel from an edge sits on the knife-edge of full coverage. Far below an 8-bit step.
    constexpr float tolerance = 1e-4f;
    std::size_t drawn = 0;
    for (std::uint32_t y = 0; y < banded.height; ++y) {
      for (std::uint32_t x = 0; x < banded.width; ++x) {
        if (want.at(x, y)[3] > 0) ++drawn;
        for (std::size_t k = 0; k < 4; ++k) {
          ASSERT_NEAR(got.at(x, y)[k], want.at(x, y)[k], tolerance) << c.name << " at (" << x << ", " << y << ")";
        }
      }
    }
    // The ring covers its outline (about 2 x (160 + 140) x width pixels) and nothing of the interior.
    EXPECT_GT(drawn, static_cast<std::size_t>((160 + 140) * c.width)) << c.name;
    EXPECT_EQ(want.at(84, 76)[3], 0.0f) << c.name;
  }
}

}  // namespace
}  // namespace kelp::paint::build
