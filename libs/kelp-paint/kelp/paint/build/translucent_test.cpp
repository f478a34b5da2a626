/*
 * Runs mark_translucent on small hand-made trees and checks its marks and hover amounts, along
 * with the rest factor and the decoration scan it relies on or is gated by. GroupView holds each
 * tree twice, as flat nodes and as scene nodes with the same ids. A test adds nodes, sets group
 * fades, and then calls marks, which resolves the scene.
 */
#include "kelp/paint/build/translucent.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "kelp/commit/node_paint.h"
#include "kelp/paint/build/decoration_scan.h"
#include "kelp/paint/build/opacity.h"

namespace kelp::paint::build {
namespace {

using commit::FlatNode;

struct GroupView {
  commit::FlatList nodes;
  kelp_motion::Scene scene;
  // The parent is a position in the list, not an id: the node added first has id 1 but is parent
  // 0. The opacity goes to both sides, though the marking pass reads the scene's.
  FlatNode& add(commit::NodeId id, std::optional<std::uint32_t> parent, float opacity = 1) {
    FlatNode n;
    n.id = id;
    n.parent = parent;
    n.rect = {0, 0, 10, 10};
    paint_mut(n).opacity = opacity;
    nodes.push_back(std::move(n));
    kelp_motion::SceneNodeSpec spec;
    spec.rect = {0, 0, 10, 10};
    spec.opacity = opacity;  // the scene carries the element's opacity, as the commit inserts it
    scene.insert(id, spec, false, 0);
    return nodes.back();
  }
  void group_fade(std::size_t i) {
    auto& d = paint_mut(nodes[i]).decoration;
    // A node may have no decoration yet. An existing one is kept and only gains the flag.
    if (!d) d = el::Rc<el::Decoration>::make({});
    d.make_mut().group_fade = true;
  }
  TranslucentMarks marks(std::span<const std::size_t> order = {}) {
    // The order must be rebuilt and the scene resolved before marking, which skips a node without
    // resolved values. The null sequence table means no loop factor enters the product.
    scene.rebuild_order();
    scene.resolve();
    TranslucentMarks out;
    mark_translucent(nodes, order, scene, nullptr, out);
    return out;
  }
};

TEST(TranslucentMembers, PartlyTransparentChildrenOfGroupFadingParents) {
  struct Case {
    const char* what;
    bool group_fade;
    float child_opacity;
    std::uint8_t mark;
  } cases[] = {
      {"half transparent under a group fade", true, 0.5f, 1},
      {"no group fade on the parent", false, 0.5f, 0},
      {"too faint", true, 0.0005f, 0},
      {"exactly the lower bound", true, 0.001f, 0},
      {"opaque", true, 1.0f, 0},
  };
  for (const Case& c : cases) {
    GroupView v;
    // The root is half transparent too, so its missing mark comes from having no parent, not from
    // its opacity.
    v.add(1, std::nullopt, 0.5f);
    v.add(2, 0, c.child_opacity);
    if (c.group_fade) v.group_fade(0);
    const TranslucentMarks m = v.marks();
    EXPECT_EQ(m.marks[0], 0) << c.what;  // a root never
    EXPECT_EQ(m.marks[1], c.mark) << c.what;
  }
}

TEST(TranslucentMembers, GroupRestFactorMovesTowardsHovered) {
  // Halfway from 0.2 to 1.0 is 0.2 + 0.8 * 0.5 = 0.6.
  EXPECT_FLOAT_EQ(group_rest_factor(std::pair{0.2f, 1.0f}, std::nullopt, 0.5f), 0.6f);
  // A track value is taken as the factor itself: the hover amount of 0 would have given 0.2.
  EXPECT_FLOAT_EQ(group_rest_factor(std::pair{0.2f, 1.0f}, 0.4f, 0), 0.4f);
  EXPECT_FLOAT_EQ(group_rest_factor(std::pair{1.0f, 1.0f}, std::nullopt, 0.7f), 1.0f);
  // Without a pair the factor is 1, even though a track value is present.
  EXPECT_FLOAT_EQ(group_rest_factor(std::nullopt, 0.3f, 0.7f), 1.0f);
}

TEST(TranslucentMembers, PaintOrderShorterThanTheNodesFallsBackToDocumentOrder) {
  GroupView v;
  v.add(1, std::nullopt);
  v.add(2, 0, 0.5f);
  v.add(3, 0, 0.5f);
  v.group_fade(0);
  // Positions 0 and 1 follow the list (nodes 0 and 2), position 2 is node 2 again:
  // node 1 is not visited.
  const std::size_t order[] = {0, 2};
  // Nodes 1 and 2 have the same opacity and parent, so the differing marks come from the visits
  // alone. Visiting node 2 twice does no harm, as its entries are overwritten with the same
  // values.
  const TranslucentMarks m = v.marks(order);
  EXPECT_EQ(m.marks, (std::vector<std::uint8_t>{0, 0, 1}));
  EXPECT_EQ(m.group_hover, (std::vector<float>{0, 0, 0}));
}

TEST(TranslucentMembers, WithoutAGroupFadeTheFullPassMarksNothing) {
  // The build skips the pass where no node fades its children as groups: the full
  // pass over each list must then mark nothing, hover-driven or translucent nodes aside.
  struct Case {
    const char* what;
    void (*build)(GroupView&);
    bool fade;
    bool marked;
  } cases[] = {
      {"translucent children, no fade",
       [](GroupView& v) {
         v.add(1, std::nullopt, 0.5f);
         v.add(2, 0, 0.5f);
         v.add(3, 1, 0.3f);
       },
       false, false},
      {"a hover-driven parent, no fade",
       [](GroupView& v) {
         // The colour makes the node read its own hover. No hover value is set in the scene, so
         // the amount is still 0.
         paint_mut(v.add(1, std::nullopt)).further_colors[0].a = 1;
         v.add(2, 0, 0.5f);
       },
       false, false},
      {"a fade on the parent",
       [](GroupView& v) {
         v.add(1, std::nullopt);
         v.add(2, 0, 0.5f);
         v.group_fade(0);
       },
       true, true},
      {"a fade on a leaf",
       [](GroupView& v) {
         v.add(1, std::nullopt);
         v.add(2, 0, 0.5f);
         // The fading node has no children, so the scan reports a fade while the pass finds
         // nothing to mark.
         v.group_fade(1);
       },
       true, false},
      {"a fade two levels down",
       [](GroupView& v) {
         v.add(1, std::nullopt);
         v.add(2, 0);
         v.add(3, 1, 0.5f);
         // The middle node fades its children, so the mark falls on the third node. The middle
         // node itself is opaque under a parent without a fade.
         v.group_fade(1);
       },
       true, true},
  };
  for (const Case& c : cases) {
    GroupView v;
    c.build(v);
    const TranslucentMarks m = v.marks();
    // The scan may report a fade where nothing gets marked, but skipping the pass is right only if
    // no marks appear when it reports none.
    EXPECT_EQ(scan_decorations(v.nodes, false, true).group_fade, c.fade) << c.what;
    EXPECT_EQ(std::ranges::count(m.marks, 1) > 0, c.marked) << c.what;
  }
}

}  // namespace
}  // namespace kelp::paint::build
