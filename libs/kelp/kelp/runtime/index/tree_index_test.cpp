/*
 * Checks that tree_index moves a top-layer node and its subtree behind the rest of the paint
 * order, whether the node is marked in its decoration or named by id.
 */
#include "kelp/runtime/index/tree_index.h"

#include <gtest/gtest.h>

namespace kelp::runtime::frame {
namespace {

// 0 root > [1 > [2], 3]; ids are 10 + index.
commit::FlatList tree() {
  commit::FlatList nodes(4);
  for (std::size_t i = 0; i < nodes.size(); ++i) nodes[i].id = 10 + i;
  nodes[1].parent = 0;
  nodes[2].parent = 1;
  nodes[3].parent = 0;
  return nodes;
}

void mark(commit::FlatNode& n) {
  n.props.decoration = el::Rc<el::Decoration>::make({});
  n.props.decoration.make_mut().top_layer = true;
}

TEST(TreeIndex, TopLayerByMarkOrByIdLiftsTheSubtree) {
  struct Case {
    const char* name;
    std::vector<std::size_t> marked;
    std::vector<commit::NodeId> named;
    bool any;
    std::vector<std::size_t> order;
  };
  // An empty order means document order stands: lifting 1 (id 11) with its child 2, then 3, gives
  // 0, 1, 2, 3 again.
  const Case cases[] = {
      {"none", {}, {}, false, {}},
      {"marked", {1}, {}, true, {0, 3, 1, 2}},
      {"named", {}, {11}, true, {0, 3, 1, 2}},
      {"named id not in the list", {}, {99}, false, {}},
      {"nested", {1, 2}, {}, true, {0, 3, 1, 2}},
      {"lifted in document order anyway", {3}, {11}, true, {}},
  };
  // One index serves all the cases, so a result left over from an earlier case would fail a later
  // one that expects none.
  TreeIndex index;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    commit::FlatList nodes = tree();
    for (std::size_t i : c.marked) mark(nodes[i]);
    index.top_layer_ids = c.named;
    tree_index(nodes, index);
    EXPECT_EQ(index.any_top_layer, c.any);
    EXPECT_EQ(index.paint_order, c.order);
  }
}

}  // namespace
}  // namespace kelp::runtime::frame
