#include "kelp/commit/apply/quiet_entry.h"

#include <gtest/gtest.h>

#include <vector>

#include "kelp/commit/apply/node_holdings.h"
#include "kelp/commit/flat_node.h"

namespace kelp::commit::apply {
namespace {

// 0 [1 [2, 3 [4]], 5 [6]]: ids are the index plus 10.
FlatList nodes_with_quiet(const std::vector<std::size_t>& quiet) {
  const std::vector<std::optional<std::uint32_t>> parents = {std::nullopt, 0, 1, 1, 3, 0, 5};
  FlatList nodes;
  for (std::size_t i = 0; i < parents.size(); ++i) nodes.push_back(FlatNode{.parent = parents[i], .id = 10 + i});
  for (const std::size_t i : quiet) nodes[i].quiet_entry = true;
  return nodes;
}

std::vector<bool> quiet_flags(const FlatList& nodes) {
  std::vector<bool> out;
  for (const FlatNode& n : nodes) out.push_back(n.quiet_entry);
  return out;
}

// Starting at the first quiet node marks what the look over every node marks.
TEST(QuietEntry, TheLookFromTheFirstQuietNodeMarksAsTheWholeLook) {
  kelp_motion::Scene scene;
  scene.insert(13, kelp_motion::SceneNodeSpec{}, false, 0);  // node 3 is held
  struct Case {
    const char* what;
    std::vector<std::size_t> quiet;
    bool with_scene;
  };
  for (const Case& c : {
           Case{"none quiet", {}, true},
           Case{"the root quiet", {0}, false},
           Case{"the root quiet, a held node stops it", {0}, true},
           Case{"a middle node quiet", {3}, false},
           Case{"the last node quiet", {6}, true},
           Case{"two quiet subtrees", {2, 5}, true},
       }) {
    FlatList from_first = nodes_with_quiet(c.quiet);
    FlatList whole = from_first;
    const kelp_motion::Scene* s = c.with_scene ? &scene : nullptr;
    const std::size_t first = first_quiet(from_first);
    EXPECT_EQ(first, c.quiet.empty() ? from_first.size() : c.quiet.front()) << c.what;
    // Reading only the nodes the holdings mark quiet finds the same node, with the
    // holdings over the whole list or over its first nodes only.
    for (const std::size_t noted : {from_first.size(), std::size_t{3}, std::size_t{0}}) {
      std::vector<std::uint8_t> holdings;
      note_holdings(std::span<const FlatNode>(from_first).first(noted), holdings);
      EXPECT_EQ(first_quiet(from_first, holdings), first) << c.what << ", " << noted << " noted";
    }
    pass_quiet_entry_down(from_first, s, first);
    pass_quiet_entry_down(whole, s, 0);
    EXPECT_EQ(quiet_flags(from_first), quiet_flags(whole)) << c.what;
  }
}

}  // namespace
}  // namespace kelp::commit::apply
