/*
 * Checks the ranges on small trees written as lists of parent indexes. list_of builds the flat
 * list, ranges_of runs carry_ranges with that list as both the previous and the current one, and
 * the tests compare start and count pairs. The expected values follow from depth, from copied
 * nodes and from virtual stacks.
 */
#include "kelp/commit/carry_ranges.h"

#include <gtest/gtest.h>

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/el/text_body.h"

namespace kelp::commit::relayout {
namespace {

// A list from parent indexes (-1: root); every node moves whole but the listed ones,
// which hold a secret text.
FlatList list_of(std::initializer_list<int> parents, std::initializer_list<std::uint32_t> copied = {}) {
  FlatList list;
  for (int p : parents) {
    FlatNode n;
    if (p >= 0) n.parent = static_cast<std::uint32_t>(p);
    // Ids are index + 1 and paths are "n" + index, so node 3 has id 4 and path "n3"; the maps in
    // the stack test must agree with this.
    n.id = list.size() + 1;
    n.key_path = "n" + std::to_string(list.size());
    list.push_back(std::move(n));
  }
  for (std::uint32_t i : copied) {
    el::TextBody secret("hunter2");
    // The flag is what keeps the node from moving whole, not the characters of the text.
    secret.secure = true;
    list[i].text = el::Rc<el::TextBody>::make(std::move(secret));
  }
  return list;
}

struct Range {
  std::uint32_t start, count;
  bool operator==(const Range&) const = default;
};

std::vector<Range> ranges_of(const FlatList& list, const runtime::virtual_list::VirtualStacks& stacks = {},
                             const PathMap& paths = {}, const IdMap& ids = {}) {
  std::vector<std::uint8_t> marks;
  std::vector<SpliceRun> runs;
  carry_ranges(list, list, stacks, paths, ids, marks, runs);
  std::vector<Range> out;
  for (const SpliceRun& r : runs) {
    // These hold for each run whatever the tree, so they are checked here and left out of Range.
    EXPECT_EQ(r.old_start, r.new_start);
    EXPECT_TRUE(r.same_paths && r.moved);
    out.push_back({r.new_start, r.count});
  }
  return out;
}

// root 0; child 1; grandchild 2 with a subtree 3 -> 4; grandchild 5 (a leaf); child 6 with 7.
const std::initializer_list<int> kTree{-1, 0, 1, 2, 3, 1, 0, 6};

TEST(CarryRanges, TheTopLevelsAreSingleNodesAndDeeperSubtreesWhole) {
  // Nodes 0, 1, 2 and 6 have children and lie at depth 2 or less, so each goes alone. Node 3 is at
  // depth 3 and takes node 4 along.
  EXPECT_EQ(ranges_of(list_of(kTree)),
            (std::vector<Range>{{0, 1}, {1, 1}, {2, 1}, {3, 2}, {5, 1}, {6, 1}, {7, 1}}));
}

TEST(CarryRanges, ANodeThatIsCopiedMakesItsAncestorsSingleAndItselfNothing) {
  // Copying node 4 marks node 3 as well, so {3, 2} shrinks to {3, 1} and index 4 falls in no
  // range.
  EXPECT_EQ(ranges_of(list_of(kTree, {4})),
            (std::vector<Range>{{0, 1}, {1, 1}, {2, 1}, {3, 1}, {5, 1}, {6, 1}, {7, 1}}));
}

TEST(CarryRanges, AVirtualStackAndItsAncestorsAreSingleAndItsRowsWhole) {
  // 0 root, 1, 2, 3 stack, rows 4 (with 5) and 6.
  const FlatList list = list_of({-1, 0, 1, 2, 3, 4, 3});
  runtime::virtual_list::VirtualStacks stacks;
  // Creates a default entry, which is enough because just the path of a stack is read. Without it,
  // node 3 at depth 3 would go with its rows as {3, 4}.
  stacks["n3"];
  const PathMap paths{{"n3", 4}};
  const IdMap ids{{4, 3}};
  EXPECT_EQ(ranges_of(list, stacks, paths, ids), (std::vector<Range>{{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {6, 1}}));
}

}  // namespace
}  // namespace kelp::commit::relayout
