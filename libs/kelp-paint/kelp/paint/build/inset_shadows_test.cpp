/*
 * Checks the inner box's geometry, the lanes of a shadow instance and the order in which layers
 * are appended. The first two tests run tables of cases through inner_box and inset_shadow, and
 * the last passes a whole set of layers to push_inset_layers.
 */
#include "kelp/paint/build/inset_shadows.h"

#include <gtest/gtest.h>

namespace kelp::paint::build {
namespace {

// A negative radius stays negative in signed_radii only; radii gets its magnitude. One scale
// serves both geometry and device.
BoxRecord box_of(float w, float h, float radius, float device_scale = 1) {
  BoxRecord b;
  b.rect = {0, 0, w, h};
  b.radii = {std::fabs(radius), std::fabs(radius), std::fabs(radius), std::fabs(radius)};
  b.signed_radii = {radius, radius, radius, radius};
  b.geometry_scale = device_scale;
  b.device_scale = device_scale;
  return b;
}

// The cases cover a plain inset, a negative radius, a side wider than the radius (3 less 4 gives 0
// at the two top corners) and a NaN side, which leaves every radius alone.
TEST(InsetShadows, InnerBoxShrinksByTheWiderSide) {
  struct Case {
    float radius;
    std::array<float, 4> sides;  // left, top, right, bottom
    Vec4 rect;
    std::array<float, 4> radii;
  } cases[] = {
      {8, {1, 1, 1, 1}, {1, 1, 98, 48}, {7, 7, 7, 7}},
      {-8, {1, 1, 1, 1}, {1, 1, 98, 48}, {-7, -7, -7, -7}},
      {3, {0, 4, 0, 0}, {0, 4, 100, 46}, {0, 0, 3, 3}},
      {3, {NAN, 0, 0, 0}, {NAN, 0, NAN, 50}, {3, 3, 3, 3}},
  };
  for (const Case& c : cases) {
    const InnerBox inner = inner_box({0, 0, 100, 50}, {c.radius, c.radius, c.radius, c.radius}, c.sides);
    EXPECT_EQ(inner.radii, c.radii) << c.radius;
    // NaN never equals itself, so the rectangle is compared only when its x is a number.
    if (!std::isnan(c.rect.x)) {
      EXPECT_EQ(inner.rect, c.rect);
    }
  }
}

// At scale 2 a spread of 3 becomes 6 and the offset (1, 2) becomes (2, 4). A blur of 0.4 works out
// at 0.4 and is raised to 0.5.
TEST(InsetShadows, SigmaSpreadAndOffsetLanes) {
  struct Case {
    el::BoxShadow shadow;
    float device_scale;
    Vec4 params, uv;
  } cases[] = {
      {{.x = 1, .y = 2, .blur = 0, .spread = 3, .color = {0, 0, 0, 1}, .inset = true}, 1, {3, 3, 0, 1}, {1, 2, 0, 0}},
      {{.x = 1, .y = 2, .blur = 0.4f, .spread = 3, .color = {0, 0, 0, 1}, .inset = true}, 2, {6, 3, 0.5f, 1}, {2, 4, 0, 0}},
      {{.x = 0, .y = 0, .blur = 4, .spread = 0, .color = {0, 0, 0, 1}, .inset = true}, 2, {0, 3, 4, 1}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const BoxRecord b = box_of(100, 50, 0, c.device_scale);
    // Zero sides make the inner box the box itself, leaving the shadow's own numbers as the only
    // variable.
    const Instance in = inset_shadow(inner_box(b.rect, b.signed_radii, {}), c.shadow, c.shadow.color, b);
    EXPECT_EQ(in.params, c.params);
    EXPECT_EQ(in.uv, c.uv);
  }
}

TEST(InsetShadows, ShadowsThenHeldRingThenDashedBorder) {
  BoxRecord b = box_of(300, 200, 10);
  Border border{.width = 2, .colour = {0, 0, 0, 1}, .visible = true};
  const std::optional<Instance> dashed = dashed_border(border, {4, 2, 0, 0}, b);
  ASSERT_TRUE(dashed.has_value());
  const el::BoxShadow s{.blur = 2, .color = {0, 0, 0, 0.5f}, .inset = true};
  std::vector<Instance> out;
  push_inset_layers(out, b, {{s, s.color}},
                    {.sides = {2, 2, 2, 2}, .defer_border = true, .border = border, .dashed = dashed});
  // Inset shadow, the ring split into four bands (window 13.5 .. 286.5 by 13.5 .. 186.5), dashed border.
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(out[0].params.y, 3);
  // Sides of 2 move the origin to (2, 2) and take 4 off each dimension of 300 by 200.
  EXPECT_EQ(out[0].rect, (Vec4{2, 2, 296, 196}));
  // Entries 1 to 4 are the ring's bands, each carrying the border width of 2.
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(out[static_cast<std::size_t>(k)].params, (Vec4{2, 0, 0, 1}));
  EXPECT_EQ(out[1].uv, (Vec4{-1, -1, -301, 13.5f}));
  EXPECT_EQ(out[3].uv, (Vec4{286.5f, 13.5f, -301, 186.5f}));
  EXPECT_EQ(out[5].params.y, 10);
  // Without held ring, the dashed border still comes last.
  out.clear();
  // With no shadows and defer_border left false, the dashed instance is the only one appended.
  push_inset_layers(out, b, {}, {.dashed = dashed});
  ASSERT_EQ(out.size(), 1u);
}

}  // namespace
}  // namespace kelp::paint::build
