/*
 * Checks how flat nodes and elements share their records and what a node leaves behind when it is
 * moved. Records are held by reference, so the tests write through one holder and look at the
 * others: a sole holder writes in place, while a shared record is copied first. The anchor test
 * covers the scale taken over from another branch of the tree. The last part moves a node out,
 * turns the remainder into a placeholder and compares it with a fresh node.
 */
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
  // The raw address is kept to show that the second write goes into the same record, as no one
  // else holds it.
  const el::VisualRecord* first = node.visual.get();
  visual_mut(node).second_text = "b";
  EXPECT_EQ(node.visual.get(), first);
  EXPECT_EQ(node.visual->label, "a");
}

TEST(FlatNodeVisual, AWriteToASharedRecordCopiesItAndLeavesTheOtherHolder) {
  FlatNode node;
  visual_mut(node).label = "before";
  // This second strong reference is what forces the next write to copy.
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
  // A weak reference does not count as a holder to copy for, yet the write still gives the node a
  // new record. The old one expires, so the observer finds it gone and does not see changed
  // contents under the same identity.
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
    // Opacity is the property that must survive the later write to the background.
    if (c.own_record) paint_mut(node).opacity = 0.5f;
    FlatNode other;
    // Copying the node copies the reference, so both nodes hold one paint record.
    if (c.shared) other = node;
    // Taken by value before the write; a reference could show the changed record.
    const el::PaintProps before = paint_of(node);
    paint_mut(node).background = red;
    EXPECT_TRUE(node.props) << c.name;
    EXPECT_EQ(paint_of(node).background, red) << c.name;
    EXPECT_EQ(paint_of(node).opacity, before.opacity) << c.name;
    EXPECT_EQ(paint_of(other).background, before.background) << c.name;
    // `other` has opacity 0.5 only in the shared row; in the other rows it is a fresh node and
    // reads the default.
    EXPECT_EQ(paint_of(other).opacity, c.shared ? before.opacity : kDefaultPaint.opacity) << c.name;
  }
}

TEST(ElementRecords, ACopiedElementGetsItsOwnHandlerTableWhenOneIsSet) {
  const el::El first = el::El::group().on_press([](int&, el::Tx&) {});
  el::El second = first;
  // `second` starts out sharing the handler table of `first`. Setting another handler must copy
  // the table, keep the press handler in the copy and leave `first` without a double press.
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
  // Nodes 1 and 3 are both children of the root, so node 3 has no scaled ancestor of its own; the
  // 0.5 can come only through its anchor, node 2.
  nodes[1].parent = 0;
  nodes[1].scale = 0.5f;
  nodes[2].parent = 1;
  nodes[2].key = "button";
  nodes[3].parent = 0;
  visual_mut(nodes[3]).anchor = {.key = "button"};
  EXPECT_EQ(kelp_layout::anchor::find_anchor(nodes, 3), 2u);
  EXPECT_FLOAT_EQ(kelp_layout::anchor::effective_scale(nodes, 3), 0.5f);
  // The chain starts with the node itself and ends at the root.
  EXPECT_EQ(kelp_layout::anchor::ancestor_chain(nodes, 2), (std::vector<std::uint32_t>{2, 1, 0}));
  nodes[3].scale = 2;  // a node with its own scale keeps it
  // The node's own scale multiplies the inherited one: 2 × 0.5 = 1.
  EXPECT_FLOAT_EQ(kelp_layout::anchor::effective_scale(nodes, 3), 1.0f);
}

}  // namespace
}  // namespace kelp::commit

namespace kelp::commit {
namespace {

// A node as memo reuse and the remount find it in the previous list, in two forms: with
// nothing but its place, and carrying records, strings and flags.
FlatNode bare_node() {
  // Both rectangles describe one box: corners (1, 2) and (11, 22) in `rect`, position (1, 2) and
  // size 10 × 20 in `frame`.
  return FlatNode{.parent = 3, .id = 41, .rect = {1, 2, 11, 22}, .frame = {1, 2, 10, 20}, .layout_slot = 7};
}

// The values set here differ from a fresh node's, so that a reset left out of leave_placeholder
// shows. A new member of FlatNode needs such a value here and a check in the test below, or
// nothing notices when it is kept.
FlatNode full_node() {
  FlatNode n = bare_node();
  n.key_path = "app/s1/r2";
  n.key = "r2";
  n.role = "button";
  n.text = Rc<el::TextBody>::make(el::TextBody{});
  set_text_fit(n, TextCut{1, 2});
  n.interaction = Rc<el::ControlRecord>::make(el::ControlRecord{});
  n.insets = {.left = 1, .top = 2, .right = 3, .bottom = 4};
  paint_mut(n).opacity = 0.5f;
  visual_mut(n).label = "label";
  n.spring_duration = 0.5f;
  n.spring_bounce = 0.2f;
  n.scale = 2;
  n.loop_rate = 3;
  n.mark = 1;
  n.instant = n.streaming = n.growth_hold = n.inert = n.hidden = n.pressable = n.pointer_target = true;
  n.scale_tracked = n.group_rest = n.quiet_entry = n.selection_scope = true;
  n.mark_b = 2;
  n.presence_mode = PresenceMode::as_row;
  n.secondary_mark = n.ime_target = true;
  return n;
}

TEST(FlatNodePlaceholder, AMovedNodeLeavesItsPlaceAndLayoutValuesAndNothingElse) {
  struct Case {
    const char* name;
    FlatNode node;
  };
  const Case cases[] = {{"bare", bare_node()}, {"full", full_node()}};
  const FlatNode fresh;
  for (const Case& c : cases) {
    FlatNode left = c.node;
    // Moving leaves flags and numbers in `left` as they were and its strings in an unspecified
    // state, so the placeholder has to reset them explicitly. `left` is a copy, which keeps c.node
    // intact for comparison.
    const FlatNode moved = std::move(left);
    leave_placeholder(left);
    EXPECT_EQ(moved.key_path, c.node.key_path) << c.name;
    // Equal addresses show that the records were handed over and not cloned.
    EXPECT_EQ(moved.text.get(), c.node.text.get()) << c.name;
    EXPECT_EQ(moved.visual.get(), c.node.visual.get()) << c.name;
    // Kept: the place in the old tree and the layout values.
    EXPECT_EQ(left.parent, c.node.parent) << c.name;
    EXPECT_EQ(left.id, c.node.id) << c.name;
    EXPECT_EQ(left.rect, c.node.rect) << c.name;
    EXPECT_EQ(left.frame, c.node.frame) << c.name;
    EXPECT_EQ(left.insets, c.node.insets) << c.name;
    EXPECT_EQ(left.layout_slot, c.node.layout_slot) << c.name;
    EXPECT_TRUE(left.taken) << c.name;
    // Everything else as a fresh node has it.
    EXPECT_TRUE(left.key_path.empty()) << c.name;
    EXPECT_FALSE(left.key) << c.name;
    EXPECT_EQ(left.role, fresh.role) << c.name;
    EXPECT_FALSE(left.props || left.text || left.text_layout || left.text_made || left.edit || left.interaction ||
                 left.handlers || left.visual || left.context)
        << c.name;
    // The cut lives in `text_made`, so dropping that record brings text_fit() back to its empty
    // default.
    EXPECT_FALSE(left.text_fit()) << c.name;
    EXPECT_EQ(left.spring_duration, fresh.spring_duration) << c.name;
    EXPECT_EQ(left.spring_bounce, fresh.spring_bounce) << c.name;
    EXPECT_EQ(left.scale, fresh.scale) << c.name;
    EXPECT_EQ(left.loop_rate, fresh.loop_rate) << c.name;
    EXPECT_EQ(left.mark, fresh.mark) << c.name;
    EXPECT_EQ(left.mark_b, fresh.mark_b) << c.name;
    EXPECT_EQ(left.presence_mode, fresh.presence_mode) << c.name;
    // `taken` is missing from this list on purpose: it is the one flag a placeholder has set.
    const bool flags[] = {left.instant,        left.streaming,   left.growth_hold,   left.inert,
                          left.hidden,         left.pressable,   left.pointer_target, left.scale_tracked,
                          left.group_rest,     left.quiet_entry, left.selection_scope,
                          left.secondary_mark, left.ime_target};
    for (const bool f : flags) EXPECT_FALSE(f) << c.name;
  }
}

}  // namespace
}  // namespace kelp::commit
