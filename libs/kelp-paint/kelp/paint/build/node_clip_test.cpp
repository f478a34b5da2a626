/*
 * Checks the corner radii of a node's clip at three levels: the choice in points, the conversion
 * to device pixels, and the packed clip that a child's fill carries after a full build. The first
 * two call the node_clip functions on a bare node. The build tests lay out a clipping parent
 * without a background and a child with one, so the single instance in the list is the child's
 * fill.
 */
#include "kelp/paint/build/node_clip.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kelp/commit/node_paint.h"
#include "kelp/paint/build/build.h"
#include "kelp/paint/build/testing/laid_out.h"

namespace kelp::paint::build {
namespace {

// One node's corner sources and the expected clip in points; an absent `want` means the node does
// not clip, unlike a `want` of four zeros, which is a square clip.
struct ClipCase {
  const char* name;
  bool flag;
  el::Radii corners;
  std::array<float, 4> animated;
  std::optional<Radii4> want;
  // The last two members have defaults, so cases that use neither the clip radius nor explicit
  // corners leave them out.
  float clip_radius = 0;
  std::optional<std::array<float, 4>> explicit_radii = std::nullopt;
};

// The cases follow the order of precedence: explicit corners, then the clip flag, then own corners
// (animated where non-zero), then the clip radius.
TEST(NodeClip, RadiiOfTheClip) {
  const std::vector<ClipCase> cases = {
      {"no clip", false, {4, 4, 4, 4}, {}, std::nullopt},
      {"square clip", true, {}, {}, Radii4{}},
      {"square clip, animated corners ignored", true, {}, {6, 6, 6, 6}, Radii4{}},
      {"own corners", true, {4, 0, 2, 0}, {}, Radii4{4, 0, 2, 0}},
      {"continuous corners as lengths", true, {-4, -4, -4, -4}, {}, Radii4{4, 4, 4, 4}},
      {"animated corners", true, {4, 4, 4, 4}, {6, 0, 6, 0}, Radii4{6, 4, 6, 4}},
      {"clip radius on every corner", true, {}, {}, Radii4{6, 6, 6, 6}, 6},
      {"own corners over the clip radius", true, {4, 0, 2, 0}, {}, Radii4{4, 0, 2, 0}, 6},
      {"no clip flag, clip radius alone", false, {}, {}, std::nullopt, 6},
      {"explicit corners without the flag", false, {}, {}, Radii4{1, 2, 3, 4}, 0, std::array<float, 4>{1, 2, 3, 4}},
      {"explicit corners over own and animated ones", true, {4, 4, 4, 4}, {6, 6, 6, 6}, Radii4{1, 0, 3, 0}, 6,
       std::array<float, 4>{1, 0, 3, 0}},
  };
  // Each case gets a new node and decoration, so no radii carry over from the case before.
  for (const ClipCase& c : cases) {
    SCOPED_TRACE(c.name);
    commit::FlatNode n;
    paint_mut(n).radii = c.corners;
    el::Decoration d;
    d.clip = c.flag;
    d.clip_radius = c.clip_radius;
    d.clip_radii = c.explicit_radii;
    paint_mut(n).decoration = el::Rc<el::Decoration>::make(std::move(d));
    EXPECT_EQ(node_clip_radii(n, c.animated), c.want);
  }
  EXPECT_EQ(node_clip_radii(commit::FlatNode{}, {}), std::nullopt);  // no decoration
}

// Device radii: scaled, limited to half the shorter side, negated for continuous corners
// with zero staying 0.
TEST(NodeClip, DeviceRadiiAreLimitedAndKeepTheCornerForm) {
  struct Case {
    const char* name;
    el::Radii corners;
    float geometry_scale;
    std::optional<std::array<float, 4>> explicit_radii;
    Radii4 want;
  };
  // The clip radius of 6 at device scale 2 is 12, cut to 5 by the box height of 10; a geometry
  // scale of 0.25 brings it to 3, under the limit. In the last case the explicit 6, 0, 1, -2
  // become 5, 0, 2, 0 in size, and the node's own negative corners, not the explicit ones, make
  // the non-zero results negative.
  const std::vector<Case> cases = {
      {"12 limited to half of 10", {}, 1, std::nullopt, {5, 5, 5, 5}},
      {"geometry scale", {}, 0.25f, std::nullopt, {3, 3, 3, 3}},
      {"continuous explicit corners, zero stays 0", {-4, -4, -4, -4}, 1, std::array<float, 4>{6, 0, 1, -2},
       {-5, 0, -2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    commit::FlatNode n;
    paint_mut(n).radii = c.corners;
    paint_mut(n).decoration =
        el::Rc<el::Decoration>::make(el::Decoration{.clip = true, .clip_radius = 6, .clip_radii = c.explicit_radii});
    const auto got = node_clip_device_radii(n, {}, c.geometry_scale, 2, 40, 10);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, c.want);
    // The comparison above cannot tell -0 from 0, since they compare equal, so the sign bit is
    // checked on its own.
    EXPECT_FALSE(std::signbit((*got)[1])) << "a zero corner is never negated";
  }
}

// The decoration's radii round a child's clip in the build: the clip radius of a clipping
// box, and explicit corners of a box whose clip flag is off.
TEST(NodeClip, DecorationRadiiRoundTheChildrensClip) {
  struct Case {
    const char* name;
    el::Decoration decoration;
    Radii4 want;
  };
  // Both boxes are 40 x 10 device pixels at scale 2. The clip radius of 6 becomes 12 and is
  // limited to 5, while the explicit corners of 2 become 4 and fit.
  const std::vector<Case> cases = {
      {"clip radius", el::Decoration{.clip = true, .clip_radius = 6}, {5, 5, 5, 5}},
      {"explicit corners", el::Decoration{.clip_radii = std::array<float, 4>{2, 0, 2, 0}}, {4, 0, 4, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    commit::FlatList nodes;
    kelp_motion::Scene scene;
    paint_mut(testing::add_laid_out(nodes, scene, 1, std::nullopt, {0, 0, 20, 5})).decoration =
        el::Rc<el::Decoration>::make(el::Decoration(c.decoration));
    // The child covers the same box as its parent, so its fill reaches the rounded corners.
    paint_mut(testing::add_laid_out(nodes, scene, 2, 0, {0, 0, 20, 5})).background = {1, 1, 1, 1};
    scene.rebuild_order();
    scene.resolve();
    PaintTables t;
    build({.nodes = nodes, .scene = &scene, .scale = 2, .viewport = {200, 100}}, t);
    ASSERT_EQ(t.list.instances.size(), 1u);
    const draw::Instance& fill = t.list.instances.back();
    const Vec4 box{0, 0, 40, 10};
    EXPECT_EQ(fill.clip, box);
    // The radii are packed relative to the clip box, so the expected word is made with the same
    // box as the one compared above.
    EXPECT_EQ(fill.fade.w, draw::pack_clip_radii(box, c.want));
  }
}

// A node that clips with its own corners: a child over them carries the rounded clip in
// device pixels, the continuous form when the element's corners are continuous.
TEST(NodeClip, OwnCornersRoundTheChildrensClip) {
  struct Case {
    float scale;
    el::Radii corners;
    Radii4 want;
  };
  // Half the shorter side is 25 at scale 1 and 50 at scale 2, so neither 8 nor 16 is limited and
  // the results show the scaling and the sign alone.
  for (const Case& c : {Case{1, {8, 8, 0, 0}, {8, 8, 0, 0}}, Case{2, {8, 8, 0, 0}, {16, 16, 0, 0}},
                        Case{1, {-8, -8, 0, 0}, {-8, -8, 0, 0}}}) {
    SCOPED_TRACE(c.scale);
    commit::FlatList nodes;
    kelp_motion::Scene scene;
    commit::FlatNode& root = testing::add_laid_out(nodes, scene, 1, std::nullopt, {0, 0, 100, 50});
    paint_mut(root).radii = c.corners;
    paint_mut(root).decoration = el::Rc<el::Decoration>::make(el::Decoration{.clip = true});
    paint_mut(testing::add_laid_out(nodes, scene, 2, 0, {0, 0, 100, 50})).background = {1, 1, 1, 1};
    scene.rebuild_order();
    scene.resolve();
    PaintTables t;
    build({.nodes = nodes, .scene = &scene, .scale = c.scale, .viewport = {200, 100}}, t);
    ASSERT_EQ(t.list.instances.size(), 1u);
    const draw::Instance& fill = t.list.instances.back();
    const Vec4 box{0, 0, 100 * c.scale, 50 * c.scale};
    EXPECT_EQ(fill.clip, box);
    EXPECT_EQ(fill.fade.w, draw::pack_clip_radii(box, c.want));
    // Guards the comparison above: if packing gave 0 for these radii, both sides would match
    // without any rounding being shown.
    EXPECT_NE(fill.fade.w, 0u);
  }
}

}  // namespace
}  // namespace kelp::paint::build
