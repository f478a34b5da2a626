// The kind's nodes of a new list worked out from the old list's and the runs carried
// over equal a look at every node of the new list, for runs moved, shifted, reordered
// and dropped, with fresh nodes between them; runs that overlap or run past a list
// are refused.
#include "kelp/runtime/index/kept_nodes.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "kelp/commit/flat_node.h"

namespace kelp::runtime {
namespace {

bool keyed(const commit::FlatNode& n) { return n.key.has_value(); }

// "k" marks a node of the kind, "." one that is not.
commit::FlatList nodes_of(const std::string& marks) {
  commit::FlatList nodes(marks.size());
  for (std::size_t i = 0; i < marks.size(); ++i)
    if (marks[i] == 'k') nodes[i].key = "k" + std::to_string(i);
  return nodes;
}

struct Carried {
  std::uint32_t old_start = 0;
  std::uint32_t count = 0;
};
using Piece = std::variant<Carried, std::string>;  // a run of the old list, or fresh nodes

TEST(CarryKind, TheCarriedListEqualsALookAtEveryNewNode) {
  struct Case {
    const char* what;
    std::string old_marks;
    std::vector<Piece> pieces;
  };
  const std::vector<Case> cases = {
      {"everything carried in place", "k..k.k", {Carried{0, 6}}},
      {"fresh nodes before a run shift it", "k..k.k", {std::string("k.k"), Carried{0, 6}}},
      {"a run dropped, another kept", "kk.k..k", {Carried{4, 3}}},
      {"two runs swap places", "k..k.k..", {Carried{4, 4}, Carried{0, 4}}},
      {"fresh nodes between and after runs",
       ".k.k",
       {Carried{0, 2}, std::string("kk."), Carried{2, 2}, std::string("k")}},
      {"nothing carried", "kkk", {std::string(".k.")}},
      {"a run without the kind", "k...k", {Carried{1, 3}, std::string("k")}},
  };
  for (const Case& c : cases) {
    const commit::FlatList old_nodes = nodes_of(c.old_marks);
    commit::FlatList new_nodes;
    std::vector<commit::SpliceRun> runs;
    for (const Piece& p : c.pieces) {
      if (const auto* r = std::get_if<Carried>(&p)) {
        runs.push_back(
            {.new_start = static_cast<std::uint32_t>(new_nodes.size()), .old_start = r->old_start, .count = r->count});
        new_nodes.insert(new_nodes.end(), old_nodes.begin() + r->old_start,
                         old_nodes.begin() + r->old_start + r->count);
      } else {
        const commit::FlatList fresh = nodes_of(std::get<std::string>(p));
        new_nodes.insert(new_nodes.end(), fresh.begin(), fresh.end());
      }
    }
    std::vector<CarriedRun> carried;
    ASSERT_TRUE(carried_runs(runs, old_nodes.size(), new_nodes.size(), carried)) << c.what;
    std::vector<std::uint32_t> out;
    carry_kind(nodes_of_kind(old_nodes, keyed), carried, new_nodes, keyed, out);
    EXPECT_EQ(out, nodes_of_kind(new_nodes, keyed)) << c.what;
  }
}

TEST(CarryKind, RunsThatDoNotFitBothListsAreRefused) {
  struct Case {
    const char* what;
    std::vector<commit::SpliceRun> runs;
    bool fit;
  };
  const std::vector<Case> cases = {
      {"apart and inside",
       {{.new_start = 4, .old_start = 0, .count = 2}, {.new_start = 0, .old_start = 3, .count = 3}},
       true},
      {"overlapping in the new list",
       {{.new_start = 0, .old_start = 0, .count = 3}, {.new_start = 2, .old_start = 3, .count = 2}},
       false},
      {"past the end of the new list", {{.new_start = 5, .old_start = 0, .count = 2}}, false},
      {"past the end of the old list", {{.new_start = 0, .old_start = 5, .count = 2}}, false},
  };
  for (const Case& c : cases) {
    std::vector<CarriedRun> carried;
    EXPECT_EQ(carried_runs(c.runs, 6, 6, carried), c.fit) << c.what;
  }
}

}  // namespace
}  // namespace kelp::runtime
