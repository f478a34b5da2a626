// The reused spans' scale marks: a span that a moving run carried holds only
// placeholders in the old list and is passed over unread.
#include "kelp/commit/apply/motion/node_pass.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelp::commit::apply::motion {
namespace {

TEST(NodePass, ASpanIsMovedOnlyInsideMovingRunsAtItsOwnOffset) {
  const std::vector<SpliceRun> runs{
      {.new_start = 2, .old_start = 0, .count = 4, .same_paths = true, .moved = true},
      {.new_start = 6, .old_start = 4, .count = 3, .same_paths = true, .moved = false},
      {.new_start = 9, .old_start = 7, .count = 2, .same_paths = true, .moved = true},
      {.new_start = 11, .old_start = 9, .count = 2, .same_paths = true, .moved = true},
      {.new_start = 14, .old_start = 12, .count = 2, .same_paths = true, .moved = true},
      {.new_start = 16, .old_start = 20, .count = 2, .same_paths = true, .moved = true},
  };
  struct Case {
    const char* name;
    ReusedSpan span;
    bool moved;
  };
  // In the order the pass asks them: by new start.
  const Case cases[] = {
      {"before any run", {.new_start = 0, .old_start = 0, .count = 2}, false},
      {"the whole moving run", {.new_start = 2, .old_start = 0, .count = 4}, true},
      {"inside it", {.new_start = 3, .old_start = 1, .count = 2}, true},
      {"at another old offset", {.new_start = 3, .old_start = 2, .count = 2}, false},
      {"past its end", {.new_start = 4, .old_start = 2, .count = 3}, false},
      {"a copying run", {.new_start = 6, .old_start = 4, .count = 3}, false},
      {"a moving run", {.new_start = 9, .old_start = 7, .count = 2}, true},
      {"two moving runs back to back", {.new_start = 9, .old_start = 7, .count = 4}, true},
      {"over the gap after them", {.new_start = 11, .old_start = 9, .count = 4}, false},
      {"on into a run at another offset", {.new_start = 14, .old_start = 12, .count = 4}, false},
      {"after every run", {.new_start = 18, .old_start = 22, .count = 1}, false},
  };
  // One cursor kept across the spans answers as a fresh one does.
  std::size_t kept = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t fresh = 0;
    EXPECT_EQ(span_moved(runs, fresh, c.span), c.moved);
    EXPECT_EQ(span_moved(runs, kept, c.span), c.moved);
  }
}

// Old nodes 0..3 carried into new nodes 0..3, with marks on both sides: a moved node
// took its mark along and left a placeholder, a copied one keeps its mark in the old
// list. Passing a moved span over unread leaves the marks the node-by-node carry leaves.
TEST(NodePass, PassingAMovedSpanOverLeavesTheMarksTheCarryLeaves) {
  struct Case {
    const char* name;
    std::vector<bool> old_marks, new_marks;
    bool moved;
  };
  const Case cases[] = {
      {"moved, marked", {true, false, true, false}, {false, true, false, false}, true},
      {"moved, none marked", {false, false, false, false}, {false, false, false, false}, true},
      {"copied", {true, false, true, false}, {false, true, false, false}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FlatList old_nodes(4);
    FlatList new_nodes(4);
    for (std::size_t k = 0; k < 4; ++k) {
      old_nodes[k].id = new_nodes[k].id = k + 1;
      old_nodes[k].scale_tracked = c.old_marks[k];
      new_nodes[k].scale_tracked = c.new_marks[k];
      if (!c.moved) continue;
      new_nodes[k] = std::move(old_nodes[k]);
      leave_placeholder(old_nodes[k]);
    }
    FlatList skipped = new_nodes;
    carry_scale_marks(old_nodes, skipped, c.moved);
    carry_scale_marks(old_nodes, new_nodes, false);
    for (std::size_t k = 0; k < 4; ++k) {
      EXPECT_EQ(skipped[k].scale_tracked, new_nodes[k].scale_tracked) << k;
      EXPECT_EQ(new_nodes[k].scale_tracked, c.old_marks[k]) << k;
    }
  }
}

}  // namespace
}  // namespace kelp::commit::apply::motion
