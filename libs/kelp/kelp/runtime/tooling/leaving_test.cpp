/*
 * Checks the scan for leaving nodes, drained with one cursor over a mixed list and called once on
 * a scene with no nodes.
 */
#include "kelp/runtime/tooling/leaving.h"

#include <gtest/gtest.h>

#include <vector>

#include "kelp/commit/flat_node.h"

namespace kelp::runtime::tooling {
namespace {

commit::FlatList list_of(std::vector<commit::NodeId> ids) {
  commit::FlatList nodes(ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) nodes[i].id = ids[i];
  return nodes;
}

// Calls next_leaving until it returns nothing, then checks that the cursor stopped at the end of
// the list, which holds whether the scan ran out or the scene was empty.
std::vector<commit::NodeId> all_leaving(const commit::FlatList& nodes, const kelp_motion::Scene& scene) {
  std::vector<commit::NodeId> out;
  std::size_t cursor = 0;
  while (const std::optional<commit::NodeId> id = next_leaving(nodes, cursor, scene)) out.push_back(*id);
  EXPECT_EQ(cursor, nodes.size());
  return out;
}

TEST(NextLeaving, OnlyLeavingSceneNodesInFlatOrder) {
  kelp_motion::Scene scene;
  const kelp_motion::SceneNodeSpec spec;
  scene.insert(1, spec, true, 0);  // entering
  scene.insert(2, spec, false, 0);
  scene.insert(3, spec, false, 0);
  scene.insert(5, spec, false, 0);
  scene.begin_exit(2);
  scene.begin_exit(5);
  // 9 has no scene node; 5 comes before 2 in the flat list.
  EXPECT_EQ(all_leaving(list_of({1, 9, 5, 3, 2}), scene), (std::vector<commit::NodeId>{5, 2}));
}

// The early return for a scene without nodes takes the cursor from 0 to 3 in one call, without
// looking up the three ids.
TEST(NextLeaving, EmptySceneMovesTheCursorToTheEnd) {
  const kelp_motion::Scene scene;
  const commit::FlatList nodes = list_of({1, 2, 3});
  std::size_t cursor = 0;
  EXPECT_FALSE(next_leaving(nodes, cursor, scene));
  EXPECT_EQ(cursor, 3u);
}

}  // namespace
}  // namespace kelp::runtime::tooling
