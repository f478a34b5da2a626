/*
 * Checks how a commit's motion is decided, first as a table of flags against the mode they give,
 * then as pairs of small old and new trees against the marks for a secret hidden again. The trees
 * share their ids, so a field finds its counterpart in the other list. The last test also carries
 * a run of nodes from old to new and compares the marks found with the runs known against those
 * found by reading every old node.
 */
#include "kelp/commit/apply/motion_mode.h"

#include <gtest/gtest.h>

#include "kelp/commit/flat_node.h"
#include "kelp/el/edit_field.h"

namespace kelp::commit::apply {
namespace {

TEST(MotionMode, TheFirstApplyATransactionAndAHiddenSecretDecide) {
  struct Case {
    const char* name;
    bool first, tx_instant, tx_reset, secret;
    MotionMode want;
  };
  // The first row also passes tx_instant, yet expects no instant_cause and a reset nobody asked
  // for: the first apply outranks the transaction. instant_commit is expected only for tx_instant
  // alone; a reset or a hidden secret beside it turns it off.
  for (const Case& c : {
           Case{"first apply", true, true, false, false, {.instant = true, .reset = true}},
           Case{"tx instant", false, true, false, false,
                {.instant = true, .instant_cause = true, .instant_commit = true}},
           Case{"tx instant and reset", false, true, true, false, {.instant = true, .reset = true, .instant_cause = true}},
           Case{"tx instant and a hidden secret", false, true, false, true, {.instant = true, .instant_cause = true}},
           Case{"ordinary", false, false, false, false, {}},
       }) {
    const MotionMode m = motion_mode(c.first, c.tx_instant, c.tx_reset, c.secret);
    EXPECT_EQ(m.instant, c.want.instant) << c.name;
    EXPECT_EQ(m.reset, c.want.reset) << c.name;
    EXPECT_EQ(m.instant_cause, c.want.instant_cause) << c.name;
    EXPECT_EQ(m.instant_commit, c.want.instant_commit) << c.name;
  }
}

// root > form > field, plus a sibling
FlatList tree(std::uint8_t revealed, bool with_field = true) {
  FlatList nodes(with_field ? 4 : 3);
  // Both trees of a pair get ids 100, 101 and so on, so old and new nodes count as the same ones.
  for (std::uint32_t i = 0; i < nodes.size(); ++i) nodes[i].id = 100 + i;
  nodes[1].parent = 0, nodes[2].parent = 1;
  if (with_field) nodes[3].parent = 0;
  el::EditField f;
  f.state.secure = 1;
  f.state.revealed = revealed;
  if (with_field) nodes[2].edit = el::Rc<el::EditField>::make(std::move(f));
  return nodes;
}

TEST(MotionMode, AHiddenSecretMarksTheFieldAndItsAncestorsOnly) {
  std::vector<std::uint8_t> marks;
  EXPECT_TRUE(secret_hiding_marks(tree(1), tree(0), {}, marks));
  // The field is node 2, its form 1 and the root 0; node 3 hangs off the root beside them and
  // stays 0.
  EXPECT_EQ(marks, (std::vector<std::uint8_t>{1, 1, 1, 0}));
  // Hidden before and after, or revealed in both: nothing.
  EXPECT_FALSE(secret_hiding_marks(tree(0), tree(0), {}, marks));
  // The vector still held four marks from the first call, so a call that finds nothing must empty
  // it.
  EXPECT_TRUE(marks.empty());
  EXPECT_FALSE(secret_hiding_marks(tree(1), tree(1), {}, marks));
  // A revealed field that left the tree: nothing.
  FlatList gone = tree(0);
  // Index 2 still holds a hidden field, but under another id: a match by position would wrongly
  // mark it.
  gone[2].id = 999;
  EXPECT_FALSE(secret_hiding_marks(tree(1), gone, {}, marks));
}

// Old nodes carried by a run the commit moved out are placeholders: the hiding found
// without reading them is the one found by reading every old node.
TEST(MotionMode, MovedRunsAreNotReadForRevealedSecrets) {
  // Two fields: old index 2 (inside the runs below) and 3.
  const auto fields = [](std::uint8_t revealed_2, std::uint8_t revealed_3) {
    FlatList nodes = tree(revealed_2);
    el::EditField f;
    f.state.secure = 1;
    f.state.revealed = revealed_3;
    nodes[3].edit = el::Rc<el::EditField>::make(std::move(f));
    return nodes;
  };
  // Covers the form and its field, indices 1 and 2; the field at index 3 stays outside.
  const SpliceRun moved{.new_start = 1, .old_start = 1, .count = 2, .same_paths = true, .moved = true};
  const SpliceRun copied{.new_start = 1, .old_start = 1, .count = 2, .same_paths = true};
  struct Case {
    const char* what;
    std::uint8_t old_2, old_3, new_2, new_3;
    SpliceRun run;
  };
  for (const Case& c : {
           Case{"moved: the carried field keeps its state", 1, 0, 1, 0, moved},
           Case{"moved: a field outside hidden again", 1, 1, 1, 0, moved},
           Case{"copied: the carried field hidden again", 1, 0, 0, 0, copied},
           Case{"copied: nothing hidden", 1, 1, 1, 1, copied},
       }) {
    FlatList old_nodes = fields(c.old_2, c.old_3);
    FlatList new_nodes = fields(c.new_2, c.new_3);
    if (c.run.moved) {
      for (std::uint32_t k = 0; k < c.run.count; ++k) {
        FlatNode& old_node = old_nodes[c.run.old_start + k];
        // The new node becomes the old one, field included, so in a moved case the new_2 state
        // built above is overwritten by old_2.
        new_nodes[c.run.new_start + k] = std::move(old_node);
        leave_placeholder(old_node);
      }
    }
    std::vector<std::uint8_t> by_runs, by_nodes;
    const std::vector<SpliceRun> runs{c.run};
    EXPECT_EQ(secret_hiding_marks(old_nodes, new_nodes, runs, by_runs),
              secret_hiding_marks(old_nodes, new_nodes, {}, by_nodes))
        << c.what;
    EXPECT_EQ(by_runs, by_nodes) << c.what;
    // A revealed field left in a moved run's old node is not read; in a copied run it is.
    old_nodes = fields(1, c.old_3);
    // Nothing is moved this time, so the old node keeps its revealed field and a wrong read of it
    // would show in the marks.
    new_nodes = fields(0, c.new_3);
    secret_hiding_marks(old_nodes, new_nodes, runs, by_runs);
    secret_hiding_marks(old_nodes, new_nodes, {}, by_nodes);
    // The size is tested first because marks stay empty when nothing was hidden, as in the first
    // case.
    EXPECT_EQ(by_runs.size() > 2 && by_runs[2] == 1, !c.run.moved) << c.what;
    EXPECT_EQ(by_nodes.at(2), 1) << c.what;
  }
}

}  // namespace
}  // namespace kelp::commit::apply
