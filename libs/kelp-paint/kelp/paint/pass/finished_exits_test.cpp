/*
 * Runs drop_finished on a five-node list whose scene has lost a different set of nodes in each
 * case, and checks the nodes returned, the order and parents of those left, and the refilled id
 * map. The cases take ids out of the scene alone, so the list and the map still hold all five
 * nodes when the call starts. A new Fixture per case keeps one removal from reaching the next.
 */
#include "kelp/paint/pass/finished_exits.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"

namespace kelp::paint::pass {
namespace {

// Two tree nodes (root 1, child 2) and ghosts 3 (under 1), 4 (under 3) and 5 (a root),
// all in the scene until a case removes some.
struct Fixture {
  kelp_motion::Scene scene;
  commit::FlatList nodes;
  commit::IdMap ids;
  // Positions 0 and 1 belong to the tree; positions 2 to 4 are ghosts.
  static constexpr std::size_t kLive = 2;

  Fixture() {
    nodes = {commit::FlatNode{.id = 1, .key_path = "app"}, commit::FlatNode{.parent = 0, .id = 2, .key_path = "app/a"},
             commit::FlatNode{.parent = 0, .id = 3, .key_path = "app/b"},
             commit::FlatNode{.parent = 2, .id = 4, .key_path = "app/b/c"},
             commit::FlatNode{.id = 5, .key_path = "menu"}};
    for (const commit::FlatNode& n : nodes) {
      kelp_motion::SceneNodeSpec spec{.rect = {0, 0, 10, 10}};
      // A list node names its parent by position, the scene by id, hence the lookup. Parents stand
      // before their children in the list, so a parent's scene node is there first.
      if (n.parent) spec.parent = nodes[*n.parent].id;
      scene.insert(n.id, spec, false, 0);
    }
    for (std::uint32_t i = 0; i < nodes.size(); ++i) ids.emplace(nodes[i].id, i);
  }
};

// `parent` is a position in the list after the drop, so a wrong renumbering shows up here even
// when the right nodes are left.
struct Left {
  commit::NodeId id;
  std::optional<std::uint32_t> parent;
  bool operator==(const Left&) const = default;
};

TEST(DropFinished, GhostsTheSceneLetGoLeaveTheListAndTheRestKeepTheirParents) {
  struct Case {
    const char* name;
    std::vector<commit::NodeId> removed;  // from the scene
    std::vector<commit::NodeId> dropped;
    std::vector<Left> left;
  };
  const Case cases[] = {
      {"nothing finished", {}, {}, {{1, {}}, {2, 0}, {3, 0}, {4, 2}, {5, {}}}},
      {"a ghost with its own ghost child", {3}, {3, 4}, {{1, {}}, {2, 0}, {5, {}}}},
      {"a ghost before a ghost that stays", {5}, {5}, {{1, {}}, {2, 0}, {3, 0}, {4, 2}}},
      {"the child of a ghost that stays", {4}, {4}, {{1, {}}, {2, 0}, {3, 0}, {5, {}}}},
      // A tree node the scene does not know is no ghost: it stays.
      {"a tree node", {2}, {}, {{1, {}}, {2, 0}, {3, 0}, {4, 2}, {5, {}}}},
      {"a tree node and a ghost", {2, 3}, {3, 4}, {{1, {}}, {2, 0}, {5, {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    for (const commit::NodeId id : c.removed) f.scene.remove_id(id);
    const commit::FlatList gone = drop_finished(f.nodes, Fixture::kLive, f.scene, f.ids);
    std::vector<commit::NodeId> gone_ids;
    for (const commit::FlatNode& n : gone) gone_ids.push_back(n.id);
    EXPECT_EQ(gone_ids, c.dropped);
    std::vector<Left> left;
    for (const commit::FlatNode& n : f.nodes) left.push_back({n.id, n.parent});
    EXPECT_EQ(left, c.left);
    // Equal sizes rule out an entry left behind for a dropped node, which the lookups below would
    // not notice.
    ASSERT_EQ(f.ids.size(), f.nodes.size());
    for (std::uint32_t i = 0; i < f.nodes.size(); ++i) EXPECT_EQ(f.ids.at(f.nodes[i].id), i);
  }
}

}  // namespace
}  // namespace kelp::paint::pass
