#include "kelp/paint/build/top_layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "kelp/commit/index/tree_index.h"
#include "kelp/commit/node_paint.h"
#include "kelp/paint/build/build.h"
#include "kelp/paint/build/testing/laid_out.h"

namespace kelp::paint::build {
namespace {

using commit::FlatNode;

struct TurnView {
  commit::FlatList nodes;
  kelp_motion::Scene scene;
  commit::index::TreeIndex index;

  FlatNode& add(commit::NodeId id, std::optional<std::uint32_t> parent, commit::Rect rect) {
    return testing::add_laid_out(nodes, scene, id, parent, rect);
  }
  el::Decoration& decoration(std::size_t i) {
    auto& d = paint_mut(nodes[i]).decoration;
    if (!d) d = el::Rc<el::Decoration>::make({});
    return d.make_mut();
  }
  void turn(commit::NodeId id, float angle) {
    scene.set1(id, kelp_motion::prop::Rotation, kelp_motion::ValueKind::Turn, angle);
  }
  PaintTables build_at(float scale) {
    scene.rebuild_order();
    scene.resolve();
    commit::index::tree_index(nodes, index);
    PaintTables t;
    build({.nodes = nodes,
           .scene = &scene,
           .scale = scale,
           .viewport = {200, 100},
           .paint_order = index.paint_order,
           .any_top_layer = index.any_top_layer},
          t);
    return t;
  }
};

std::vector<int> kinds(const PaintTables& t) {
  std::vector<int> out;
  for (const auto& i : t.list.instances) out.push_back(draw::kind_of(i));
  return out;
}

TEST(TopLayer, ReopensTheAncestorsTurnAndClipButNotTheirGroup) {
  TurnView v;
  v.add(1, std::nullopt, {0, 0, 200, 100});
  v.add(2, 0, {20, 20, 120, 80});  // turned
  FlatNode& clipper = v.add(3, 1, {30, 30, 110, 70});
  paint_mut(clipper).background = {0, 1, 0, 1};
  // A fading opacity reaches the descendants; the element's own opacity stays its group's.
  v.scene.set1(3, kelp_motion::prop::Opacity, kelp_motion::ValueKind::Ratio, 0.5f);
  v.decoration(2).clip = true;
  paint_mut(v.add(4, 2, {40, 40, 60, 60})).background = {1, 0, 0, 1};  // lifted into the top layer
  v.decoration(3).top_layer = true;
  paint_mut(v.add(5, 2, {70, 40, 90, 60})).background = {0, 0, 1, 1};
  v.turn(2, 0.5f);
  const PaintTables t = v.build_at(2);

  // In paint order: the turned layer, the clipper's group holding its fill and its other
  // child; then, after both closed, the turned layer and the clip again around the
  // lifted node.
  ASSERT_EQ(kinds(t), (std::vector<int>{8, 8, 0, 0, 9, 9, 8, 8, 0, 9, 9}));
  const auto& in = t.list.instances;
  EXPECT_FLOAT_EQ(in[1].fill.w, 0.5f);  // the clipper's group
  EXPECT_EQ(in[3].fill, (draw::Vec4{0, 0, 1, 1}));
  EXPECT_EQ(in[6].border, in[0].border);  // the same turn, about the same pivot
  EXPECT_FLOAT_EQ(in[6].border.y, 0.5f);
  EXPECT_EQ(in[6].rect, in[0].rect);
  // The clip scope over the clipper's unturned box, in device pixels.
  EXPECT_EQ(in[7].rect, (draw::Vec4{60, 60, 160, 80}));
  EXPECT_EQ(in[7].clip, (draw::Vec4{60, 60, 220, 140}));
  // The lifted node applies its ancestors' opacity itself.
  EXPECT_EQ(in[8].fill, (draw::Vec4{0.5f, 0, 0, 0.5f}));
  EXPECT_TRUE(t.scope_storage.empty());
}

TEST(TopLayer, OneTurnedLayerPerTurnEvenAcrossUnturnedAncestors) {
  TurnView v;
  v.add(1, std::nullopt, {0, 0, 200, 100});
  v.add(2, 0, {20, 20, 120, 80});  // turned
  v.add(3, 1, {30, 30, 110, 70});  // inside the same turned layer
  paint_mut(v.add(4, 2, {40, 40, 60, 60})).background = {1, 0, 0, 1};
  v.decoration(3).top_layer = true;
  v.turn(2, -0.25f);
  const PaintTables t = v.build_at(1);
  // The turned layer (empty, folded away or closed) precedes the lifted node's one.
  const auto k = kinds(t);
  ASSERT_GE(k.size(), 3u);
  EXPECT_EQ(std::vector<int>(k.end() - 3, k.end()), (std::vector<int>{8, 0, 9}));
  EXPECT_FLOAT_EQ(t.list.instances[t.list.instances.size() - 3].border.y, -0.25f);
}

// The reopened clip of an ancestor follows the same corner rule as the walk: explicit
// clip corners clip even without the clip flag.
TEST(TopLayer, ReopensAnAncestorsExplicitClipCorners) {
  TurnView v;
  v.add(1, std::nullopt, {0, 0, 200, 100});
  v.add(2, 0, {20, 20, 120, 80});
  v.decoration(1).clip_radii = std::array<float, 4>{4, 0, 4, 0};
  paint_mut(v.add(3, 1, {30, 30, 60, 60})).background = {1, 0, 0, 1};
  v.decoration(2).top_layer = true;
  const PaintTables t = v.build_at(2);
  const auto k = kinds(t);
  ASSERT_GE(k.size(), 3u);
  EXPECT_EQ(std::vector<int>(k.end() - 3, k.end()), (std::vector<int>{8, 0, 9}));
  const draw::Instance& scope = t.list.instances[k.size() - 3];
  EXPECT_EQ(scope.rect, (draw::Vec4{40, 40, 200, 120}));
  EXPECT_EQ(scope.clip, (draw::Vec4{40, 40, 240, 160}));
  EXPECT_EQ(scope.fade.w, draw::pack_clip_radii(scope.clip, {8, 0, 8, 0}));
  EXPECT_NE(scope.fade.w, 0u);
}

TEST(TopLayer, AnAncestorThatWasNotPaintedReopensNothing) {
  TurnView v;
  v.add(1, std::nullopt, {0, 0, 200, 100});
  commit::FlatNode unpainted;  // no scene node: skipped by the walk, its drawn box stays empty
  unpainted.id = 2;
  unpainted.parent = 0;
  unpainted.rect = {10, 10, 50, 50};
  v.nodes.push_back(std::move(unpainted));
  v.decoration(1).clip = true;
  paint_mut(v.add(3, 1, {20, 20, 40, 40})).background = {1, 0, 0, 1};
  v.decoration(2).top_layer = true;
  const PaintTables t = v.build_at(1);
  ASSERT_EQ(kinds(t), (std::vector<int>{0}));
  EXPECT_EQ(t.list.instances[0].clip, draw::CLIP_UNBOUNDED);
}

TEST(TopLayer, AFlyingNodeClosesEveryScopeAndReopensNone) {
  TurnView v;
  v.add(1, std::nullopt, {0, 0, 200, 100});
  FlatNode& group = v.add(2, 0, {20, 20, 120, 80});
  testing::set_element_opacity(group, v.scene, 0.5f);
  paint_mut(group).background = {0, 1, 0, 1};
  v.decoration(1).clip = true;
  paint_mut(v.add(3, 1, {30, 30, 40, 40})).background = {0, 0, 1, 1};
  paint_mut(v.add(4, 1, {40, 40, 60, 60})).background = {1, 0, 0, 1};
  v.decoration(3).top_layer = true;  // flying wins over the top layer
  v.scene.rebuild_order();
  v.scene.resolve();
  commit::index::tree_index(v.nodes, v.index);
  const std::vector<commit::NodeId> flights{4};
  EffectInputs ex;
  ex.flights = flights;
  PaintTables t;
  build({.nodes = v.nodes,
         .scene = &v.scene,
         .scale = 1,
         .viewport = {200, 100},
         .paint_order = v.index.paint_order,
         .any_top_layer = v.index.any_top_layer,
         .effects = &ex},
        t);
  // The group and its first child; the flying node after the group closed, at full opacity.
  ASSERT_EQ(kinds(t), (std::vector<int>{8, 0, 0, 9, 0}));
  EXPECT_EQ(t.list.instances.back().fill, (draw::Vec4{1, 0, 0, 1}));
}

TEST(TurnedLayer, OnlyAFiniteTurnAboveTheThresholdOpensALayer) {
  struct Case {
    const char* name;
    float angle;
    bool layer;
  };
  const Case cases[] = {
      {"turned", 0.5f, true}, {"below the threshold", 0.0000005f, false}, {"not a number", NAN, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TurnView v;
    v.add(1, std::nullopt, {0, 0, 200, 100});
    paint_mut(v.add(2, 0, {20, 20, 120, 80})).background = {1, 1, 1, 1};
    v.turn(2, c.angle);
    const PaintTables t = v.build_at(1);
    ASSERT_EQ(kinds(t), c.layer ? (std::vector<int>{8, 0, 9}) : (std::vector<int>{0}));
    EXPECT_EQ(t.turns.layers.size(), c.layer ? 1u : 0u);
    if (c.layer) {
      // Turned about the centre of its box.
      EXPECT_EQ(t.list.instances[0].border, (draw::Vec4{0, 0.5f, 70, 50}));
      EXPECT_EQ(t.list.instances[0].rect, (draw::Vec4{20, 20, 100, 60}));
    }
  }
}

// Any rotation other than exactly 0, even one too small to turn the node, leaves its
// edges unsnapped.
TEST(TurnedLayer, OnlyAnUnturnedNodeIsSnapped) {
  struct Case {
    const char* name;
    float angle;
    float x0;
  };
  const Case cases[] = {{"no rotation", 0, 20}, {"below the threshold", 0.0000005f, 20.25f}, {"not a number", NAN, 20.25f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TurnView v;
    v.add(1, std::nullopt, {0, 0, 200, 100});
    paint_mut(v.add(2, 0, {20.25f, 20, 120.25f, 80})).background = {1, 1, 1, 1};
    v.turn(2, c.angle);
    const PaintTables t = v.build_at(1);
    ASSERT_EQ(kinds(t), (std::vector<int>{0}));
    EXPECT_EQ(t.list.instances[0].rect.x, c.x0);
  }
}

TEST(TurnedLayer, NodesInsideKeepTheirUnturnedBoxAndAreDrawnWhereTheTurnPutsThem) {
  TurnView v;
  v.add(1, std::nullopt, {0, 0, 200, 100});
  v.add(2, 0, {20, 20, 120, 80});
  paint_mut(v.add(3, 1, {30.3f, 30, 50.3f, 40})).background = {1, 1, 1, 1};
  v.turn(2, static_cast<float>(M_PI / 2));
  const PaintTables t = v.build_at(1);
  ASSERT_EQ(t.turns.hits.size(), 3u);
  EXPECT_EQ(t.turns.hits[0], TurnedHit{});  // outside every turned layer
  // The child is not snapped inside the turned layer: its box stays on the 1/64 grid.
  const draw::Vec4 box = t.turns.hits[2].rect;
  const float grid = 1.0f / 64;
  EXPECT_NEAR(box.x, 30.3f, grid);
  EXPECT_NEAR(box.z, 50.3f, grid);
  EXPECT_EQ(box.y, 30);
  EXPECT_EQ(box.w, 40);
  EXPECT_TRUE(t.states[2].no_snap);
  EXPECT_EQ(t.states[2].turn_layer, 1u);
  // A quarter turn about (70, 50) maps (x, y) to (120 - y, x - 20).
  const DrawnRect& d = t.drawn_rect[2];
  EXPECT_NEAR(d.x, 80, grid);
  EXPECT_NEAR(d.y, 10.3f, grid);
  EXPECT_NEAR(d.w, 10, grid);
  EXPECT_NEAR(d.h, 20, grid);
}

// A node that takes the pointer by its own mark records where it does in the window: a
// pointer-region rectangle, turned with its layer; a node outside any turned layer keeps
// its own rectangle, and one with no mark records none.
TEST(TurnedLayer, PointerRegionsAreWhereTheWindowSeesThem) {
  TurnView v;
  v.add(1, std::nullopt, {0, 0, 200, 100});
  v.add(2, 0, {20, 20, 120, 80});
  v.add(3, 1, {30, 30, 50, 40}).pointer_target = true;
  v.add(4, 0, {150, 10, 190, 30}).pointer_target = true;
  v.add(5, 0, {150, 50, 190, 70});
  v.turn(2, static_cast<float>(M_PI / 2));
  for (const float scale : {1.0f, 2.0f}) {
    const PaintTables t = v.build_at(scale);
    ASSERT_EQ(t.regions.pointer_rects.size(), 2u) << scale;
    // A quarter turn about (70, 50) maps (x, y) to (120 - y, x - 20): the box from
    // (30, 30) to (50, 40) lies from (80, 10) to (90, 30).
    const draw::Vec4 turned = t.regions.pointer_rects[0];
    EXPECT_NEAR(turned.x, 80, 1e-3f) << scale;
    EXPECT_NEAR(turned.y, 10, 1e-3f) << scale;
    EXPECT_NEAR(turned.z, 90, 1e-3f) << scale;
    EXPECT_NEAR(turned.w, 30, 1e-3f) << scale;
    EXPECT_EQ(t.regions.pointer_rects[1], (draw::Vec4{150, 10, 190, 30})) << scale;
    EXPECT_TRUE(std::ranges::any_of(t.regions.hits, [](const HitRegion& h) { return h.node == 4; }))
        << "the mark makes it a hit target";
  }
}

}  // namespace
}  // namespace kelp::paint::build
