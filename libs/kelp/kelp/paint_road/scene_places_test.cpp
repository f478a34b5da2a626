// The scene follows the committed list: new nodes enter present at their frames, kept
// nodes jump to their new frames, nodes that left the list leave the scene.
#include "kelp/paint_road/scene_places.h"

#include <gtest/gtest.h>

namespace kelp::paint_road {
namespace {

commit::FlatNode node(commit::NodeId id, std::optional<std::uint32_t> parent, kelp_motion::Rect frame) {
  commit::FlatNode n;
  n.id = id;
  n.parent = parent;
  n.frame = frame;
  return n;
}

std::array<float, 4> resolved_rect(const kelp_motion::Scene& scene, commit::NodeId id) {
  const auto r = scene.resolved(id);
  return r ? r->rect : std::array<float, 4>{-1, -1, -1, -1};
}

TEST(ScenePlaces, TheSceneFollowsTheCommittedList) {
  kelp_motion::Scene scene;
  std::vector<commit::NodeId> placed;
  place_nodes(scene, std::vector{node(7, std::nullopt, {0, 0, 100, 80}), node(8, 0, {10, 20, 30, 10}),
                                 node(9, 0, {10, 40, 30, 10})},
              placed);
  EXPECT_EQ(placed, (std::vector<commit::NodeId>{7, 8, 9}));
  EXPECT_EQ(scene.node_count(), 3u);
  EXPECT_EQ(resolved_rect(scene, 8), (std::array<float, 4>{10, 20, 30, 10}));
  ASSERT_TRUE(scene.resolved(8));
  EXPECT_EQ(scene.resolved(8)->parent, std::optional<kelp_motion::NodeId>(7));

  // 9 leaves, 8 moves, 5 enters.
  place_nodes(scene, std::vector{node(7, std::nullopt, {0, 0, 100, 80}), node(5, 0, {0, 0, 4, 4}),
                                 node(8, 0, {10, 50, 30, 10})},
              placed);
  EXPECT_EQ(placed, (std::vector<commit::NodeId>{5, 7, 8}));
  EXPECT_EQ(scene.node_count(), 3u);
  EXPECT_FALSE(scene.slot_of(9));
  EXPECT_EQ(resolved_rect(scene, 8), (std::array<float, 4>{10, 50, 30, 10}));
  EXPECT_EQ(resolved_rect(scene, 5), (std::array<float, 4>{0, 0, 4, 4}));
}

}  // namespace
}  // namespace kelp::paint_road
