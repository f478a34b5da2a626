#include "kelp/commit/apply/landing_hold.h"

#include <gtest/gtest.h>

#include "kelp/commit/apply/node_holdings.h"
#include "kelp/commit/node_paint.h"

namespace kelp::commit::apply {
namespace {

using kelp_motion::Rect;
namespace prop = kelp_motion::prop;

// A held candidate (id 1, x 10 now, width `width` now) with two children
// (ids 2 and 3) that sit 4 points right of where they are laid out.
struct Fixture {
  kelp_motion::Scene scene;
  FlatList nodes;
  FlatList old_nodes;
  std::unordered_set<NodeId> held_ids;

  explicit Fixture(float new_width) {
    nodes.resize(3);
    for (std::uint32_t i = 0; i < 3; ++i) nodes[i].id = i + 1;
    nodes[1].parent = 0, nodes[2].parent = 0;
    nodes[0].frame = {0, 0, new_width, 50};
    nodes[1].frame = {0, 0, 20, 20};
    nodes[2].frame = {30, 0, 20, 20};
    paint_mut(nodes[0]).decoration.make_mut().landing_hold = true;
    old_nodes = nodes;
    scene.insert(1, {}, false, 0);
    scene.insert(2, {.parent = 1}, false, 0);
    scene.insert(3, {.parent = 1}, false, 0);
    scene.set_rect(1, prop::Frame, kelp_motion::ValueKind::Point, Rect{10, 0, 200, 50});
    scene.set_rect(2, prop::Frame, kelp_motion::ValueKind::Point, Rect{4, 0, 20, 20});
    scene.set_rect(3, prop::Frame, kelp_motion::ValueKind::Point, Rect{36, 0, 20, 20});
  }
  LandingHold run(std::vector<std::uint8_t> visible = {}, HoldSwitches sw = {},
                  std::span<const std::uint8_t> holdings = {}) {
    return landing_hold(nodes, old_nodes, visible, scene, sw, {}, held_ids, holdings);
  }
};

TEST(LandingHold, AWidthChangeOfHalfAPointHoldsTheWholeSubtree) {
  Fixture small(200.4f);
  EXPECT_TRUE(small.run().none());
  EXPECT_TRUE(small.held_ids.empty());

  Fixture f(200.5f);
  const LandingHold hold = f.run();
  // The first present child anchors: its own drift 4 plus the node's 10.
  EXPECT_EQ(hold.held, (std::vector<HeldNode>{{.index = 0, .drift = 14}}));
  EXPECT_EQ(hold.marks, (std::vector<std::uint8_t>{1, 1, 1}));
  EXPECT_EQ(f.held_ids, (std::unordered_set<NodeId>{1, 2, 3}));
}

TEST(LandingHold, TheChildSeenAtTheLastPaintAnchorsAndALeavingOneNever) {
  Fixture f(300);
  EXPECT_EQ(f.run({0, 0, 1}).held.at(0).drift, 10 + 6);  // child 3 was visible: 36 - 30
  EXPECT_EQ(f.run({0, 0}).held.at(0).drift, 10 + 4);     // counts differ: the first child
  f.scene.begin_exit(2);
  EXPECT_EQ(f.run().held.at(0).drift, 10 + 6);
}

// Reading only the nodes the holdings mark decorated (the shortcut) holds what the
// look at every node holds, also when the holdings cover only the first nodes.
TEST(LandingHold, TheLookAtDecoratedNodesHoldsAsTheLookAtEveryNode) {
  struct Case {
    const char* name;
    float width;
    std::vector<std::uint8_t> visible;
    std::size_t noted;  // how many nodes the holdings were noted for
    bool child_decorated;
  };
  for (const Case& c : {
           Case{"held, all noted", 300, {}, 3, false},
           Case{"held, a decorated child that does not opt in", 300, {0, 0, 1}, 3, true},
           Case{"not held", 200.4f, {}, 3, true},
           Case{"children past the holdings", 300, {0, 0, 1}, 1, true},
           Case{"no holdings", 300, {}, 0, false},
       }) {
    Fixture slow(c.width), fast(c.width);
    for (Fixture* f : {&slow, &fast})
      if (c.child_decorated) paint_mut(f->nodes[2]).decoration.make_mut().cache_root = true;
    std::vector<std::uint8_t> holdings;
    note_holdings(std::span<const FlatNode>(fast.nodes).first(c.noted), holdings);
    const LandingHold want = slow.run(c.visible);
    const LandingHold got = fast.run(c.visible, {}, holdings);
    EXPECT_EQ(got.held, want.held) << c.name;
    EXPECT_EQ(got.marks, want.marks) << c.name;
    EXPECT_EQ(fast.held_ids, slow.held_ids) << c.name;
  }
}

TEST(LandingHold, NothingIsHeldForAnInstantOrQuietCommitOrANodeNewToTheScene) {
  for (const HoldSwitches sw : {HoldSwitches{.instant = true}, HoldSwitches{.tx_no_layout_motion = true},
                                HoldSwitches{.tx_no_hold = true}, HoldSwitches{.reduced_motion = true}}) {
    Fixture f(300);
    EXPECT_TRUE(f.run({}, sw).none());
    EXPECT_TRUE(f.held_ids.empty());
  }
  Fixture fresh(300);
  fresh.nodes[0].id = 42;
  EXPECT_TRUE(fresh.run().none());
  // A running width motion whose goal is already the new width: not held.
  Fixture heading(300);
  heading.scene.spring_rect(1, prop::Frame, kelp_motion::ValueKind::Point, Rect{0, 0, 300, 50}, 0.3f, 0);
  EXPECT_TRUE(heading.run().none());
}

}  // namespace
}  // namespace kelp::commit::apply
