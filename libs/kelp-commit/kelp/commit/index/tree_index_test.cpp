#include "kelp/commit/index/tree_index.h"

#include <gtest/gtest.h>

#include "kelp/commit/index/told_marks.h"
#include "kelp/commit/node_paint.h"
#include "kelp/el/visual.h"

namespace kelp::commit::index {
namespace {

// 0 root > [1 > [2], 3]; ids are 10 + index.
commit::FlatList index_tree() {
  commit::FlatList nodes(4);
  for (std::size_t i = 0; i < nodes.size(); ++i) nodes[i].id = 10 + i;
  nodes[1].parent = 0;
  nodes[2].parent = 1;
  nodes[3].parent = 0;
  return nodes;
}

void mark(commit::FlatNode& n) {
  paint_mut(n).decoration = el::Rc<el::Decoration>::make({});
  paint_mut(n).decoration.make_mut().top_layer = true;
}

TEST(TreeIndex, TopLayerByMarkOrByIdLiftsTheSubtree) {
  struct Case {
    const char* name;
    std::vector<std::size_t> marked;
    std::vector<commit::NodeId> named;
    bool any;
    std::vector<std::size_t> order;
  };
  const Case cases[] = {
      {"none", {}, {}, false, {}},
      {"marked", {1}, {}, true, {0, 3, 1, 2}},
      {"named", {}, {11}, true, {0, 3, 1, 2}},
      {"named id not in the list", {}, {99}, false, {}},
      {"nested", {1, 2}, {}, true, {0, 3, 1, 2}},
      {"lifted in document order anyway", {3}, {11}, true, {}},
  };
  TreeIndex index;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    commit::FlatList nodes = index_tree();
    for (std::size_t i : c.marked) mark(nodes[i]);
    index.top_layer_ids = c.named;
    tree_index(nodes, index);
    EXPECT_EQ(index.any_top_layer, c.any);
    EXPECT_EQ(index.paint_order, c.order);
  }
}

// One index kept from frame to frame follows each change of what it reads: a mark put
// on and taken off, ids named and dropped, the reorder switch; what the frame before
// found never stays behind.
TEST(TreeIndex, AKeptIndexFollowsEachChangeOfItsInputs) {
  struct Step {
    const char* name;
    std::vector<std::size_t> marked;
    std::vector<commit::NodeId> named;
    bool reorder;
    bool any;
    std::vector<std::size_t> order;
  };
  const Step steps[] = {
      {"marked", {1}, {}, false, true, {0, 3, 1, 2}},
      {"mark taken off", {}, {}, false, false, {}},
      {"named", {}, {11}, false, true, {0, 3, 1, 2}},
      {"name dropped", {}, {}, false, false, {}},
      {"marked while reordering", {1}, {}, true, true, {0, 3, 1, 2}},
      {"reordering alone", {}, {}, true, false, {}},
      {"nothing again", {}, {}, false, false, {}},
  };
  TreeIndex index{.any_top_layer = true, .paint_order = {3, 2, 1, 0}};  // left by an earlier list
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    commit::FlatList nodes = index_tree();
    for (std::size_t i : step.marked) mark(nodes[i]);
    index.top_layer_ids = step.named;
    index.reorder = step.reorder;
    tree_index(nodes, index);
    EXPECT_EQ(index.any_top_layer, step.any);
    EXPECT_EQ(index.paint_order, step.order);
  }
}

// A caller that knows whether some node is marked spares the look at each node's marks:
// over one kept index, what it builds is what the look builds, both where the knowledge
// answers alone (nothing marked, named or reordered) and where the whole list is read.
TEST(TreeIndex, KnowingWhetherANodeIsMarkedBuildsWhatTheLookBuilds) {
  struct Step {
    const char* name;
    std::vector<std::size_t> marked;
    std::vector<commit::NodeId> named;
    bool reorder;
  };
  const Step steps[] = {
      {"nothing", {}, {}, false},        {"marked", {1}, {}, false},
      {"mark taken off", {}, {}, false}, {"nested marks", {1, 2}, {}, false},
      {"named", {}, {11}, false},        {"named and marked", {3}, {11}, false},
      {"reordering", {}, {}, true},      {"reordering and marked", {2}, {}, true},
      {"nothing again", {}, {}, false},
  };
  TreeIndex looked{.any_top_layer = true, .paint_order = {3, 2, 1, 0}};  // left by an earlier list
  TreeIndex told = looked;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    commit::FlatList nodes = index_tree();
    for (std::size_t i : step.marked) mark(nodes[i]);
    for (TreeIndex* index : {&looked, &told}) {
      index->top_layer_ids = step.named;
      index->reorder = step.reorder;
    }
    tree_index(nodes, looked);
    tree_index(nodes, told, !step.marked.empty());
    EXPECT_EQ(told.any_top_layer, looked.any_top_layer);
    EXPECT_EQ(told.paint_order, looked.paint_order);
  }
}

// An index kept from frame to frame and brought up to date only when its list or
// switches changed answers as a full build over the same list does, through another
// list with other marks, named ids, the reorder switch and a list that lost its last
// node (as the dropped exit ghosts leave it).
TEST(TreeIndex, TheCurrentIndexIsWhatAFullBuildGivesAfterEachChange) {
  struct Step {
    const char* name;
    std::vector<std::size_t> marked;  // in a fresh list; empty with `same_list`
    std::vector<commit::NodeId> named;
    bool reorder = false;
    bool same_list = false;  // the list of the step before, as it is
    bool drop_last = false;  // that list without its last node
  };
  const Step steps[] = {
      {.name = "marked", .marked = {1}},
      {.name = "the same list", .same_list = true},
      {.name = "another list, unmarked", .marked = {}},
      {.name = "named", .named = {11}, .same_list = true},
      {.name = "named id dropped", .same_list = true},
      {.name = "another list, marked", .marked = {3}},
      {.name = "the marked node dropped", .same_list = true, .drop_last = true},
      {.name = "reordering", .reorder = true, .same_list = true},
  };
  std::vector<commit::FlatList> lists;  // every list stays alive: no two share storage
  lists.reserve(std::size(steps));
  TreeIndex current;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (!step.same_list) {
      lists.push_back(index_tree());
      for (std::size_t i : step.marked) mark(lists.back()[i]);
    }
    if (step.drop_last) lists.back().pop_back();
    const commit::FlatList& nodes = lists.back();
    TreeIndex full{.reorder = step.reorder, .top_layer_ids = step.named};
    current.reorder = step.reorder;
    current.top_layer_ids = step.named;
    current_tree_index(nodes, current);
    tree_index(nodes, full);
    EXPECT_EQ(current.any_top_layer, full.any_top_layer);
    EXPECT_EQ(current.paint_order, full.paint_order);
  }
}

// The list an index was built for is not looked at again: a mark put on in place, which
// no commit installed, leaves the order as it was until a full build.
TEST(TreeIndex, TheCurrentIndexOfAnIndexedListReadsNoNode) {
  commit::FlatList nodes = index_tree();
  TreeIndex index;
  tree_index(nodes, index, false);
  mark(nodes[1]);
  current_tree_index(nodes, index);
  EXPECT_FALSE(index.any_top_layer);
  EXPECT_TRUE(index.paint_order.empty());
  tree_index(nodes, index);
  EXPECT_TRUE(index.any_top_layer);
  EXPECT_EQ(index.paint_order, (std::vector<std::size_t>{0, 3, 1, 2}));
}

void paints_early(commit::FlatNode& n, bool early, bool anchored = false, bool sticky = false) {
  el::VisualRecord& v = commit::visual_mut(n);
  v.paints_early = early;
  if (anchored) v.anchor.key = "target";
  if (sticky) v.sticky = el::Rc<el::StickySpec>::make({});
}

// root > [1, 2, 3, 4]: which children the reorder switch paints first.
TEST(TreeIndex, EarlyChildrenComeFirstOnlyWithTheReorderSwitch) {
  struct Case {
    const char* name;
    bool reorder;
    std::vector<std::size_t> order;
  };
  const Case cases[] = {
      // 3 early, 4 early and sticky, 2 early but anchored, 1 kept in order.
      {"switch on", true, {0, 3, 4, 1, 2}},
      {"switch off", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    commit::FlatList nodes(5);
    for (std::size_t i = 1; i < nodes.size(); ++i) nodes[i].parent = 0;
    paints_early(nodes[1], false);
    paints_early(nodes[2], true, /*anchored=*/true);
    paints_early(nodes[3], true);
    paints_early(nodes[4], true, false, /*sticky=*/true);
    TreeIndex index;
    index.reorder = c.reorder;
    tree_index(nodes, index);
    EXPECT_EQ(index.paint_order, c.order);
  }
}

TEST(TreeIndex, EarlyChildrenStayInsideTheirParent) {
  // 0 root > [1 > [2, 3 early], 4 early]
  commit::FlatList nodes(5);
  nodes[1].parent = 0;
  nodes[2].parent = 1;
  nodes[3].parent = 1;
  nodes[4].parent = 0;
  paints_early(nodes[3], true);
  paints_early(nodes[4], true);
  TreeIndex index;
  index.reorder = true;
  tree_index(nodes, index);
  EXPECT_EQ(index.paint_order, (std::vector<std::size_t>{0, 4, 1, 3, 2}));
}

}  // namespace
}  // namespace kelp::commit::index
