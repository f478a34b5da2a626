/*
 * Builds small node lists by hand and compares the computed order with the expected indices. An
 * empty result stands for document order, so cases that move nothing expect an empty vector and
 * not 0, 1, 2. The helper hands over output and scratch arrays with leftovers in them, so old
 * contents that leaked into a result would show.
 */
#include "kelp/commit/index/paint_order.h"

#include <gtest/gtest.h>

namespace kelp::commit::index {
namespace {

using Order = std::vector<std::size_t>;

Order order_of(const std::vector<OrderNode>& nodes, bool reorder, bool top_marks, const Order& top_nodes = {}) {
  Order out{99};                                                                 // rebuilt in place
  OrderScratch scratch{.first_child = {7, 7}, .next_sibling = {7}, .top = {7}};  // refilled, whatever it held
  paint_order({.nodes = nodes, .reorder = reorder, .top_layer = top_marks, .top_layer_nodes = top_nodes}, out, scratch);
  return out;
}

// 0 root > [1 > [2, 3], 4 > [5], 6]
std::vector<OrderNode> tree() {
  return {{}, {.parent = 0}, {.parent = 1}, {.parent = 1}, {.parent = 0}, {.parent = 4}, {.parent = 0}};
}

TEST(PaintOrder, DocumentOrderIsEmpty) {
  EXPECT_TRUE(order_of(tree(), false, false).empty());
  EXPECT_TRUE(order_of(tree(), true, false).empty());  // reordering without early children
  EXPECT_TRUE(order_of({}, false, false).empty());
}

TEST(PaintOrder, TopLayerSubtreesComeLastInAscendingOrder) {
  // Node 1, the root's first child, by id; node 4 by its mark.
  std::vector<OrderNode> nodes = tree();
  nodes[4].top_layer = true;
  // The main walk gives 0 and 6, passing over 1 and 4 with their children; the lifted subtrees
  // then follow as 1, 2, 3 and 4, 5.
  EXPECT_EQ(order_of(nodes, false, true, {1}), (Order{0, 6, 1, 2, 3, 4, 5}));
  // Marks count only with the switch on.
  EXPECT_EQ(order_of(nodes, false, false, {1}), (Order{0, 4, 5, 6, 1, 2, 3}));
}

TEST(PaintOrder, NestedTopLayerPaintsAfterTheOuterSubtree) {
  std::vector<OrderNode> nodes = tree();
  // The walk from 1 skips 2, which is lifted itself, and goes on to its sibling 3; then 2 gets its
  // own turn.
  EXPECT_EQ(order_of(nodes, false, false, {1, 2}), (Order{0, 4, 5, 6, 1, 3, 2}));
  EXPECT_EQ(order_of(nodes, false, false, {2, 1, 2}), (Order{0, 4, 5, 6, 1, 3, 2}));  // duplicates once
}

TEST(PaintOrder, EarlyChildrenFirstWithoutStickyThenSticky) {
  // root > [1, 2 early+sticky, 3 early, 4]
  std::vector<OrderNode> nodes{
      {}, {.parent = 0}, {.parent = 0, .early = true, .sticky = true}, {.parent = 0, .early = true}, {.parent = 0}};
  // Node 3 is early without a sticky spec, 2 is early with one, and 1 and 4 follow in document
  // order.
  EXPECT_EQ(order_of(nodes, true, false), (Order{0, 3, 2, 1, 4}));
  EXPECT_TRUE(order_of(nodes, false, false).empty());
}

TEST(PaintOrder, SeveralRoots) {
  std::vector<OrderNode> nodes{{}, {.parent = 0}, {}, {.parent = 2}};
  // Roots are linked as siblings, so passing over 0 leads to 2 and 3 before the lifted 0 and its
  // child.
  EXPECT_EQ(order_of(nodes, false, false, {0}), (Order{2, 3, 0, 1}));
}

TEST(PaintOrderDeathTest, ParentOutsideTheList) {
  std::vector<OrderNode> nodes{{}, {.parent = 5}};
  // Index 5 is outside a list of two, and linking the children stops on it before any walk could
  // follow it.
  EXPECT_DEATH(order_of(nodes, false, false), "parent index lies outside");
}

}  // namespace
}  // namespace kelp::commit::index
