/*
 * Checks the instances that the gradient functions append, using boxes whose numbers can be worked
 * out by hand. Small helpers build a box, a gradient from stop positions and the matching colour
 * list, and the tests then compare parameters, rectangles, radii and uv. Stop gradients come
 * first, linear and then radial, followed by the vertical gradient and its merging with the fill.
 */
#include "kelp/paint/build/gradients.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace kelp::paint::build {
namespace {

// The box stands at (10, 20) rather than at 0, so a window left relative to the box would show up
// in the rectangle.
GradientBox box(float w, float h, float radius = 0) {
  return {.rect = {10, 20, w, h}, .signed_radii = {radius, radius, radius, radius}};
}

// Opaque red at every stop keeps all spans visible, so the number of instances depends on the
// stops alone.
el::Gradient stops(std::initializer_list<float> at, el::GradientKind kind = el::GradientKind::Linear) {
  el::Gradient g;
  g.kind = kind;
  for (const float p : at) g.stops.push_back({.position = p, .color = {1, 0, 0, 1}});
  return g;
}

std::vector<el::Color> colours_of(const el::Gradient& g) {
  std::vector<el::Color> c;
  for (const auto& s : g.stops) c.push_back(s.color);
  return c;
}

TEST(StopGradient, SegmentBoundariesOpenBetweenNeighbours) {
  struct Case {
    std::initializer_list<float> at;
    std::vector<std::array<float, 2>> params;  // t0, t1 per instance
  } cases[] = {
      {{0.0f}, {}},
      {{0.0f, 1.0f}, {{0, 1}}},
      {{0.0f, 0.5f, 1.0f}, {{0, 2.5f}, {2.5f, 1}}},
      {{0.0f, 0.25f, 0.5f, 1.0f}, {{0, 2.25f}, {2.25f, 2.5f}, {2.5f, 1}}},
  };
  for (const Case& c : cases) {
    const el::Gradient g = stops(c.at);
    std::vector<Instance> out;
    push_stop_gradient(out, box(100, 50), g, colours_of(g));
    // Must stop the test on a mismatch, as the loop indexes the expected list by the instances
    // found.
    ASSERT_EQ(out.size(), c.params.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(out[i].params, (Vec4{c.params[i][0], 11, 0, c.params[i][1]})) << i;
    }
  }
}

TEST(StopGradient, AngledDirection) {
  struct Case {
    float angle;
    Vec4 uv;
  } cases[] = {
      {0, {0, -0.02f, 0, 0}},
      {std::numbers::pi_v<float> / 2, {0.01f, 0, 0, 0}},
  };
  // At angle 0 the length is the height, so y advances by -1/50; at a right angle it is the width,
  // 1/100 along x. The cosine of a float right angle is not exactly 0, hence the tolerance.
  for (const Case& c : cases) {
    el::Gradient g = stops({0, 1});
    g.angle = c.angle;
    std::vector<Instance> out;
    push_stop_gradient(out, box(100, 50), g, colours_of(g));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(out[0].uv.x, c.uv.x, 1e-6f);
    EXPECT_NEAR(out[0].uv.y, c.uv.y, 1e-6f);
    EXPECT_EQ(out[0].rect, (Vec4{10, 20, 100, 50}));
  }
}

TEST(StopGradient, InvisibleSegmentSkippedOthersKeepTheirBoundaries) {
  el::Gradient g = stops({0, 0.5f, 1});
  // The first span's alphas, 0 and 0.0001, are both under the visible limit of 0.0005. The second
  // span still starts at 2.5, as if its neighbour had been painted.
  std::vector<el::Color> c = {{0, 0, 0, 0}, {0, 0, 0, 0.0001f}, {1, 1, 1, 1}};
  std::vector<Instance> out;
  push_stop_gradient(out, box(100, 50), g, c);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].params, (Vec4{2.5f, 11, 0, 1}));
}

TEST(StopGradient, RadialWindowsAroundInnerRings) {
  el::Gradient g = stops({0, 0.5f, 1}, el::GradientKind::Radial);
  g.center = {0.5f, 0.5f};
  g.radii = {50, 50};
  std::vector<Instance> out;
  push_stop_gradient(out, box(200, 200), g, colours_of(g));
  ASSERT_EQ(out.size(), 2u);
  // The inner ring ends at 0.5 × 50 = 25 px, and 1 px of margin gives 74 to 126 about the centre
  // of 100, hence a side of 52 and a centre at 26 within the window.
  EXPECT_EQ(out[0].rect, (Vec4{10 + 74, 20 + 74, 52, 52}));
  EXPECT_EQ(out[0].radii, Vec4{});
  EXPECT_EQ(out[0].uv, (Vec4{26, 26, 50, 50}));
  EXPECT_EQ(out[1].rect, (Vec4{10, 20, 200, 200}));
  EXPECT_EQ(out[1].uv, (Vec4{100, 100, 50, 50}));
}

TEST(StopGradient, RadialWindowWidensAroundRoundedCorners) {
  struct Case {
    Vec4 from;  // cx, cy, r, t1 chosen to give the window below before widening
    float allowance;
    std::optional<Vec4> want;
  } cases[] = {
      // window (10, 5, 30, 25): cx 20, cy 15, radius 10 at t1 0.9 gives ±9 + 1 margin
      {{20, 15, 10, 0.9f}, 20, Vec4{0, 0, 40, 40}},
      {{20, 15, 10, 0.9f}, 0, Vec4{10, 5, 30, 25}},
      {{100, 100, 10, 0.9f}, 20, Vec4{90, 90, 110, 110}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(radial_window(c.from.x, c.from.y, c.from.z, c.from.z, c.from.w, 200, 200, c.allowance), c.want);
  }
  // The window at the corner keeps the corner's radius, the others get 0.
  el::Gradient g = stops({0, 0.9f, 1}, el::GradientKind::Radial);
  // In a box of 200 this puts the centre at (20, 15), so the first span has the window of the
  // first row above.
  g.center = {0.1f, 0.075f};
  g.radii = {10, 10};
  std::vector<Instance> out;
  push_stop_gradient(out, box(200, 200, 20), g, colours_of(g));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].rect, (Vec4{10, 20, 40, 40}));
  EXPECT_EQ(out[0].radii, (Vec4{20, 0, 0, 0}));
}

TEST(VerticalGradient, MergedWithAnOpaqueFillUnderTranslucency) {
  struct Case {
    float opacity;
    bool merged;
    Vec4 top, bottom;
  } cases[] = {
      {0.5f, true, {0.5f, 0.5f, 0.5f, 0.5f}, {0, 0, 0, 0.5f}},
      {1.0f, false, {0, 0, 0, 0}, {0, 0, 0, 1}},
  };
  // The clear top shows the white fill at half strength, and the opaque black bottom hides it. At
  // full opacity nothing is merged and the colours pass through unchanged.
  for (const Case& c : cases) {
    GradientBox b = box(100, 50);
    b.paint_opacity = c.opacity;
    b.fill = {1, 1, 1, 1};
    b.fill_alpha = 1;
    EXPECT_EQ(gradient_merges_fill(true, c.opacity, 1), c.merged);
    std::vector<Instance> out;
    push_vertical_gradient(out, b, {0, 0, 0, 0}, {0, 0, 0, 1}, true);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].fill, c.top);
    EXPECT_EQ(out[0].uv, c.bottom);
    EXPECT_EQ(out[0].params, (Vec4{0, 4, 0, 1}));
  }
}

TEST(VerticalGradient, NothingWhenBothEndsAreInvisible) {
  std::vector<Instance> out;
  // 0.0004 lies just under the visible limit, so this end counts as invisible without being 0.
  push_vertical_gradient(out, box(10, 10), {}, {0, 0, 0, 0.0004f}, false);
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace kelp::paint::build
