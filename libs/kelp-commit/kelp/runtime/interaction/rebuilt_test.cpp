/*
 * Checks which keyed subtrees are named for a set of reused node ranges, and how reused nodes are
 * counted. The tree builders append nodes depth first, so a node's index is its place in the list
 * and a subtree is one unbroken run. Each case pairs a tree with ranges written as {first node,
 * count}. The expected regions pair a keyed node's index with the number of rebuilt nodes in its
 * subtree, largest number first.
 */
#include "kelp/runtime/interaction/rebuilt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelp::runtime::interaction {
namespace {

// Builds flat lists in depth-first order.
struct Tree {
  std::vector<NodeLink> nodes;
  std::uint32_t add(std::optional<std::uint32_t> parent, bool keyed) {
    nodes.push_back({.parent = parent, .keyed = keyed});
    return static_cast<std::uint32_t>(nodes.size() - 1);
  }
  // A keyed node holding `size` nodes in all (itself and unkeyed leaves).
  std::uint32_t keyed_block(std::optional<std::uint32_t> parent, int size) {
    const std::uint32_t k = add(parent, true);
    for (int i = 1; i < size; ++i) add(k, false);
    return k;
  }
};

// root, list, row-a + leaf, row-b + leaf
Tree list_of_two_rows() {
  Tree t;
  const std::uint32_t root = t.add(std::nullopt, false);
  const std::uint32_t list = t.add(root, true);
  t.keyed_block(list, 2);
  t.keyed_block(list, 2);
  return t;
}

// A keyed wrapper (node 0) over a keyed child of 10 nodes; `extra` further
// unkeyed nodes of the wrapper.
Tree wrapper_over_ten(int extra) {
  Tree t;
  const std::uint32_t w = t.add(std::nullopt, true);
  t.keyed_block(w, 10);
  for (int i = 0; i < extra; ++i) t.add(w, false);
  return t;
}

// The root is unkeyed, so only the blocks can be named. Each block starts where the one before it
// ends: sizes 5, 9, 9, 2 put them at nodes 1, 6, 15 and 24.
Tree four_blocks(std::vector<int> sizes) {
  Tree t;
  const std::uint32_t root = t.add(std::nullopt, false);
  for (int s : sizes) t.keyed_block(root, s);
  return t;
}

TEST(RebuiltRegions, NamesTheKeyedSubtreesThatRebuilt) {
  struct Case {
    std::string name;
    Tree tree;
    std::vector<ReusedRange> reused;
    std::vector<RebuiltRegion> want;
  };
  // In the list tree the rows are nodes 2 and 4. Reusing {0, 2} and {4, 2} leaves nodes 2 and 3:
  // list and row a both hold two rebuilt nodes, and only the inner one is named.
  const std::vector<Case> cases = {
      {"rebuilt nodes all in one row: the row, not the list", list_of_two_rows(), {{0, 2}, {4, 2}}, {{2, 2}}},
      {"spread over rows: the list and both rows", list_of_two_rows(), {{0, 1}}, {{1, 5}, {2, 2}, {4, 2}}},
      {"10 over a keyed 10: only the child", wrapper_over_ten(0), {{0, 1}}, {{1, 10}}},
      {"12 over a keyed 10: both", wrapper_over_ten(1), {}, {{0, 12}, {1, 10}}},
      {"ties keep node order, at most three", four_blocks({5, 9, 9, 2}), {{0, 1}}, {{6, 9}, {15, 9}, {1, 5}}},
      {"everything reused", list_of_two_rows(), {{0, 6}}, {}},
      {"a range past the last node marks what exists", list_of_two_rows(), {{2, 100}}, {{1, 1}}},
      {"a range starting past the last node marks nothing", list_of_two_rows(), {{0, 2}, {50, 3}}, {{1, 4}, {2, 2}, {4, 2}}},
  };
  for (const Case& c : cases) EXPECT_EQ(rebuilt_regions(c.tree.nodes, c.reused), c.want) << c.name;
}

TEST(RebuiltRegions, ReusedCountIsTheSumOfTheRanges) {
  const std::vector<ReusedRange> ranges = {{0, 4}, {4, 2}};
  EXPECT_EQ(reused_node_count(ranges), 6u);
  EXPECT_EQ(reused_node_count({}), 0u);
}

}  // namespace
}  // namespace kelp::runtime::interaction
