#include "kelp/commit/flat_node.h"

#include <gtest/gtest.h>

#include "kelp/commit/node_paint.h"
#include "kelp/el/el.h"

namespace kelp::commit {
namespace {

TEST(FlatNodeVisual, FirstWriteCreatesTheRecordAndLaterWritesReuseIt) {
  FlatNode node;
  EXPECT_FALSE(node.visual);
  visual_mut(node).label = "a";
  const el::VisualRecord* first = node.visual.get();
  visual_mut(node).second_text = "b";
  EXPECT_EQ(node.visual.get(), first);
  EXPECT_EQ(node.visual->label, "a");
}

TEST(FlatNodeVisual, AWriteToASharedRecordCopiesItAndLeavesTheOtherHolder) {
  FlatNode node;
  visual_mut(node).label = "before";
  const Rc<el::VisualRecord> other = node.visual;
  visual_mut(node).label = "after";
  EXPECT_FALSE(node.visual.same_record(other));
  EXPECT_EQ(other->label, "before");
  EXPECT_EQ(node.visual->label, "after");
}

TEST(FlatNodeVisual, AWriteToARecordOnlyWeaklyObservedMovesItAway) {
  FlatNode node;
  visual_mut(node).label = "x";
  const el::Weak<el::VisualRecord> observer(node.visual);
  visual_mut(node).label = "y";
  EXPECT_FALSE(observer.lock());
  EXPECT_EQ(node.visual->label, "y");
}

TEST(FlatNodePaint, AWriteKeepsTheOtherPropertiesAndLeavesOtherHoldersAsTheyWere) {
  struct Case {
    const char* name;
    bool own_record;  // the node carries a record before the write
    bool shared;      // another node holds the same record
  };
  const Case cases[] = {
      {"no record", false, false},
      {"own record", true, false},
      {"shared record", true, true},
  };
  const el::Color red{1, 0, 0, 1};
  for (const Case& c : cases) {
    FlatNode node;
    if (c.own_record) paint_mut(node).opacity = 0.5f;
    FlatNode other;
    if (c.shared) other = node;
    const el::PaintProps before = paint_of(node);
    paint_mut(node).background = red;
    EXPECT_TRUE(node.props) << c.name;
    EXPECT_EQ(paint_of(node).background, red) << c.name;
    EXPECT_EQ(paint_of(node).opacity, before.opacity) << c.name;
    EXPECT_EQ(paint_of(other).background, before.background) << c.name;
    EXPECT_EQ(paint_of(other).opacity, c.shared ? before.opacity : kDefaultPaint.opacity) << c.name;
  }
}

TEST(ElementRecords, ACopiedElementGetsItsOwnHandlerTableWhenOneIsSet) {
  const el::El first = el::El::group().on_press([](int&, el::Tx&) {});
  el::El second = first;
  second = std::move(second).on_double_press([](int&, el::Tx&) {});
  EXPECT_FALSE(first.handlers_record().same_record(second.handlers_record()));
  EXPECT_TRUE(second.handlers().on_press.same(first.handlers().on_press));
  EXPECT_FALSE(first.handlers().on_double_press);
}

TEST(ElementRecords, TheVisualRecordOfAnElementIsAbsentUntilAnAttributeIsSet) {
  EXPECT_FALSE(el::El::group().visual());
  const el::El anchored = el::El::group().anchored({.key = "button", .gap = 4});
  ASSERT_TRUE(anchored.visual());
  EXPECT_EQ(anchored.visual()->anchor.key, "button");
  EXPECT_FALSE(anchored.visual()->is_default());
  EXPECT_TRUE(el::VisualRecord{}.is_default());
}

}  // namespace
}  // namespace kelp::commit

namespace kelp::commit {
namespace {

TEST(FlatNodeAnchor, AnAnchoredNodeInheritsTheScaleOfItsAnchorsAncestors) {
  // 0 root; 1 scaled 0.5 holding 2, the anchor "button"; 3 anchored to it.
  FlatList nodes(4);
  nodes[1].parent = 0;
  nodes[1].scale = 0.5f;
  nodes[2].parent = 1;
  nodes[2].key = "button";
  nodes[3].parent = 0;
  visual_mut(nodes[3]).anchor = {.key = "button"};
  EXPECT_EQ(kelp_layout::anchor::find_anchor(nodes, 3), 2u);
  EXPECT_FLOAT_EQ(kelp_layout::anchor::effective_scale(nodes, 3), 0.5f);
  EXPECT_EQ(kelp_layout::anchor::ancestor_chain(nodes, 2), (std::vector<std::uint32_t>{2, 1, 0}));
  nodes[3].scale = 2;  // a node with its own scale keeps it
  EXPECT_FLOAT_EQ(kelp_layout::anchor::effective_scale(nodes, 3), 1.0f);
}

}  // namespace
}  // namespace kelp::commit
