// Shape paths as triangles and stroke segments; rounded instances banded by their window.
#include "kelp/paint/shape.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kelp::paint::shape {
namespace {

using draw::Instance;
using draw::Vec4;

const ClipSource kClip{{0, 0, 500, 500}, {}};

TEST(PushShape, FillAlphaThresholdAfterOpacity) {
  struct Case {
    float alpha;
    std::size_t want;
  };
  for (const Case c : {Case{0.0005f, 0}, Case{0.0006f, 2}}) {
    const std::vector<el::ShapeItem> items{el::Fill{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {1, 1, 1, c.alpha}}};
    std::vector<Instance> out;
    push_shape(out, items, {}, false, kClip, 1, 1);
    EXPECT_EQ(out.size(), c.want) << c.alpha;
  }
}

TEST(PushShape, ConvexQuadIsTwoTrianglesWithOutlineEdgesMarked) {
  const std::vector<el::ShapeItem> items{el::Fill{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {1, 0, 0, 0.5f}}};
  std::vector<Instance> out;
  // Point (10, 10) lands at (10 × 2 + 100, 10 × 3 + 50) = (120, 80), so a placed corner has x 100
  // or 120 and y 50 or 80.
  push_shape(out, items, {.origin_x = 100, .origin_y = 50, .scale_x = 2, .scale_y = 3}, false, kClip, 1, 1);
  ASSERT_EQ(out.size(), 2u);
  for (const Instance& in : out) {
    EXPECT_EQ(in.params.y, 6.0f);
    const auto bits = static_cast<unsigned>(in.params.x);
    EXPECT_EQ(__builtin_popcount(bits), 2) << bits;  // two outline edges, the diagonal unmarked
    // Encoding is off, so red 1 is only multiplied by alpha 0.5.
    EXPECT_EQ(in.fill, (Vec4{0.5f, 0, 0, 0.5f}));
    EXPECT_EQ(in.clip, kClip.clip);
    // Every corner is a transformed polygon point, inside the covering box.
    for (const auto& [x, y] : {std::pair{in.radii.x, in.radii.y}, {in.radii.z, in.radii.w}, {in.uv.x, in.uv.y}}) {
      EXPECT_TRUE(x == 100 || x == 120) << x;
      EXPECT_TRUE(y == 50 || y == 80) << y;
      EXPECT_GE(x, in.rect.x);
      EXPECT_LE(x, in.rect.x + in.rect.z);
    }
  }
}

TEST(PushShape, StrokeSegments) {
  struct Case {
    const char* name;
    std::vector<el::Point> points;
    bool closed;
    std::size_t want;
  };
  // An open path has one segment fewer than points, a closed one as many as points. A closed
  // single point thus yields one segment from the point to itself, which round caps can show as a
  // dot.
  const std::vector<Case> cases = {
      {"open pair", {{0, 0}, {10, 0}}, false, 1},
      {"closed pair goes there and back", {{0, 0}, {10, 0}}, true, 2},
      {"open single point", {{0, 0}}, false, 0},
      {"closed single point is a dot", {{5, 5}}, true, 1},
      {"closed without points", {}, true, 0},
  };
  for (const auto& c : cases) {
    const std::vector<el::ShapeItem> items{el::Stroke{c.points, {0, 0, 0, 1}, 3, c.closed, true}};
    std::vector<Instance> out;
    push_shape(out, items, {}, false, kClip, 2, 1);
    ASSERT_EQ(out.size(), c.want) << c.name;
    for (const Instance& in : out) {
      EXPECT_EQ(in.params, (Vec4{3, 5, 1, 1})) << c.name;  // half width = 3 × 2 × 0.5, round caps
    }
  }
  const std::vector<el::ShapeItem> line{el::Stroke{{{10, 20}, {30, 20}}, {0, 0, 0, 1}, 1, false, false}};
  std::vector<Instance> out;
  push_shape(out, line, {}, false, kClip, 1, 1);
  ASSERT_EQ(out.size(), 1u);
  // x starts at 10 - 1.5 = 8.5 and ends at 30 + 1.5 = 31.5, hence the width 23; the height is the
  // padding alone, 2 × 1.5 = 3.
  EXPECT_EQ(out[0].rect, (Vec4{8.5f, 18.5f, 23, 3}));  // pad = max(0.5, 0.5) + 1
  EXPECT_EQ(out[0].radii, (Vec4{10, 20, 30, 20}));
  EXPECT_EQ(out[0].params.z, 0.0f);
}

// The order shows in the red channel: 0.5 encodes to about 0.735 and halves to 0.368, while
// halving first would encode 0.25 to about 0.537.
TEST(PushShape, ColoursAreEncodedThenPremultiplied) {
  const std::vector<el::ShapeItem> items{el::Stroke{{{0, 0}, {1, 0}}, {0.5f, 0.002f, 1, 1}, 1, false, false}};
  std::vector<Instance> out;
  push_shape(out, items, {}, true, kClip, 1, 0.5f);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NEAR(out[0].fill.x, (1.055f * std::pow(0.5f, 1 / 2.4f) - 0.055f) * 0.5f, 1e-6f);
  // 0.002 lies on the linear part of the sRGB curve, near black, where encoding is a plain factor
  // of 12.92.
  EXPECT_NEAR(out[0].fill.y, 0.002f * 12.92f * 0.5f, 1e-7f);
  EXPECT_NEAR(out[0].fill.z, 0.5f, 1e-6f);
  EXPECT_EQ(out[0].fill.w, 0.5f);
}

// A square-cornered call site in short form: border 2 and softness 0.5 are fixed, so with radius 8
// the inner window is inset by 8 + 2 + 0.5 + 1 = 11.5.
Instance ring(float w, float h, float radius) {
  Instance in;
  in.rect = {0, 0, w, h};
  in.radii = {radius, radius, radius, radius};
  in.params = {2, 0, 0.5f, 1};
  return in;
}

TEST(PushRounded, BigRingIsFourBandsAroundItsWindow) {
  std::vector<Instance> out;
  push_rounded(out, ring(300, 300, 8));
  ASSERT_EQ(out.size(), 4u);
  const float pad = 2.0f;  // 2 × softness + 1
  // The bands run top, left, right, bottom and leave out the window from 11.5 to 288.5. Each `uv`
  // holds the left, top, negated right and bottom edge, measured from the instance's corner, with
  // the outer edges pushed out by `pad`.
  EXPECT_EQ(out[0].uv, (Vec4{-pad, -pad, -(300 + pad), 11.5f}));
  EXPECT_EQ(out[1].uv, (Vec4{-pad, 11.5f, -11.5f, 288.5f}));
  EXPECT_EQ(out[2].uv, (Vec4{288.5f, 11.5f, -(300 + pad), 288.5f}));
  EXPECT_EQ(out[3].uv, (Vec4{-pad, 288.5f, -(300 + pad), 300 + pad}));
}

TEST(PushRounded, SmallOrAlreadyWindowedInstancesPassUnchanged) {
  std::vector<Instance> out;
  push_rounded(out, ring(100, 100, 8));  // window 77 px wide
  Instance per_side = ring(300, 300, 8);
  // Bands store their edges in `uv`, so an instance that already uses it has to pass whole,
  // although its size alone would get it split.
  per_side.uv = {1, 2, 1, 2};
  push_rounded(out, per_side);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], ring(100, 100, 8));
  EXPECT_EQ(out[1], per_side);
}

TEST(PushRounded, ContinuousCornersReachFarther) {
  EXPECT_FLOAT_EQ(corner_reach(-10), 15.286648f);
  std::vector<Instance> out;
  push_rounded(out, ring(300, 300, -10));
  ASSERT_EQ(out.size(), 4u);
  // The top band ends at the window's inset. Radius -10 gives 18.79 here, where a circular corner
  // of radius 10 would give 13.5.
  EXPECT_FLOAT_EQ(out[0].uv.w, 15.286648f + 2 + 0.5f + 1);
}

}  // namespace
}  // namespace kelp::paint::shape
