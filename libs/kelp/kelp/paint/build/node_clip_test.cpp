/*
 * Checks the corner radii of a clipping node in two places: as node_clip_radii returns them in
 * points, and as a whole build packs them into a child's instance in device pixels.
 */
#include "kelp/paint/build/node_clip.h"

#include <gtest/gtest.h>

#include "kelp/paint/build/build.h"
#include "kelp/paint/build/testing/laid_out.h"

namespace kelp::paint {
namespace {

struct ClipCase {
  const char* name;
  bool flag;
  el::Radii corners;
  std::array<float, 4> animated;
  std::optional<Radii4> want;
};

TEST(NodeClip, RadiiOfTheClip) {
  // The last row mixes both sources: {6, 0, 6, 0} over {4, 4, 4, 4} gives {6, 4, 6, 4}, because a
  // 0 falls back corner by corner.
  const std::vector<ClipCase> cases = {
      {"no clip", false, {4, 4, 4, 4}, {}, std::nullopt},
      {"square clip", true, {}, {}, Radii4{}},
      {"square clip, animated corners ignored", true, {}, {6, 6, 6, 6}, Radii4{}},
      {"own corners", true, {4, 0, 2, 0}, {}, Radii4{4, 0, 2, 0}},
      {"continuous corners as lengths", true, {-4, -4, -4, -4}, {}, Radii4{4, 4, 4, 4}},
      {"animated corners", true, {4, 4, 4, 4}, {6, 0, 6, 0}, Radii4{6, 4, 6, 4}},
  };
  for (const ClipCase& c : cases) {
    SCOPED_TRACE(c.name);
    commit::FlatNode n;
    n.props.radii = c.corners;
    el::Decoration d;
    d.clip = c.flag;
    n.props.decoration = el::Rc<el::Decoration>::make(std::move(d));
    EXPECT_EQ(node_clip_radii(n, c.animated), c.want);
  }
  EXPECT_EQ(node_clip_radii(commit::FlatNode{}, {}), std::nullopt);  // no decoration
}

// A node that clips with its own corners: a child over them carries the rounded clip in
// device pixels, the continuous form when the element's corners are continuous.
TEST(NodeClip, OwnCornersRoundTheChildrensClip) {
  struct Case {
    float scale;
    el::Radii corners;
    Radii4 want;
  };
  // A scale of 2 turns a radius of 8 into 16, and the negative radii must keep their sign here,
  // unlike in node_clip_radii, which returns lengths.
  for (const Case& c : {Case{1, {8, 8, 0, 0}, {8, 8, 0, 0}}, Case{2, {8, 8, 0, 0}, {16, 16, 0, 0}},
                        Case{1, {-8, -8, 0, 0}, {-8, -8, 0, 0}}}) {
    SCOPED_TRACE(c.scale);
    commit::FlatList nodes;
    kelp_motion::Scene scene;
    commit::FlatNode& root = testing::add_laid_out(nodes, scene, 1, std::nullopt, {0, 0, 100, 50});
    root.props.radii = c.corners;
    root.props.decoration = el::Rc<el::Decoration>::make(el::Decoration{.clip = true});
    testing::add_laid_out(nodes, scene, 2, 0, {0, 0, 100, 50}).props.background = {1, 1, 1, 1};
    // Needed before build, which skips a node without resolved values and would leave the list
    // empty.
    scene.rebuild_order();
    scene.resolve();
    PaintTables t;
    build({.nodes = nodes, .scene = &scene, .scale = c.scale, .viewport = {200, 100}}, t);
    // The root has no background or border, so the child's fill is the only instance.
    ASSERT_EQ(t.list.instances.size(), 1u);
    const render::Instance& fill = t.list.instances.back();
    const Vec4 box{0, 0, 100 * c.scale, 50 * c.scale};
    EXPECT_EQ(fill.clip, box);
    EXPECT_EQ(fill.fade.w, render::pack_clip_radii(box, c.want));
    // Rules out that the check above passes merely because both sides are 0.
    EXPECT_NE(fill.fade.w, 0u);
  }
}

}  // namespace
}  // namespace kelp::paint
