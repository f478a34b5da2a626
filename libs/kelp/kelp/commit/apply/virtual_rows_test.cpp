// The apply's upkeep of virtual stacks at its start: rows that left their
// window lose their scene nodes, window keys follow the window, and a row that
// enters quietly hands its flag down while its nodes are new to the scene.
#include <gtest/gtest.h>

#include "kelp/commit/apply/apply.h"
#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/runtime/commit_driver/apply_window.h"
#include "kelp/runtime/testing/bare_window.h"
#include "kelp/window_state/window_state.h"
#include "kelp/text/text_cx.h"

namespace kelp::commit::apply {
using runtime::commit_driver::apply_window;
namespace {

struct Fixture {
  runtime::testing::BareWindow rt_window;
  window_state::WindowState& rt = rt_window.state();
  Retained retained;
  Fixture() {
    // list > r1 > a > b, list > r2
    auto node = [](NodeId id, std::optional<std::uint32_t> parent, std::string path) {
      return FlatNode{.parent = parent, .id = id, .key_path = std::move(path)};
    };
    retained.list = {node(1, std::nullopt, "list"), node(2, 0, "list/r1"), node(3, 1, "list/r1/a"),
                     node(4, 2, "list/r1/a/b"), node(5, 0, "list/r2")};
    for (const FlatNode& n : retained.list) {
      retained.path_map[n.key_path] = n.id;
      rt.motion->insert(n.id, {.parent = n.parent ? std::optional<kelp_motion::NodeId>(retained.list[*n.parent].id)
                                                  : std::nullopt},
                        false, 0);
    }
    retained.path_map["list/r9"] = 9;  // known, but not in the old list
    rt.motion->insert(9, {.parent = 1}, false, 0);
  }
};

TEST(VirtualRowUpkeep, ALeftRowTakesItsWholeSubtreeOutOfTheScene) {
  Fixture f;
  FlatList fresh;
  std::vector<std::uint8_t> marks;
  virtual_row_upkeep(apply_window(f.rt_window.runtime()), f.retained, fresh, marks,
                     {"list/r1", "list/r9", "list/nowhere"});
  EXPECT_EQ(marks, (std::vector<std::uint8_t>{0, 1, 1, 1, 0}));
  for (NodeId id : {2, 3, 4, 9}) EXPECT_FALSE(f.rt.motion->slot_of(id).has_value()) << id;
  for (NodeId id : {1, 5}) EXPECT_TRUE(f.rt.motion->slot_of(id).has_value()) << id;
}

TEST(VirtualRowUpkeep, WindowKeysFollowTheWindowAndQuietEntryPassesDownNewNodes) {
  Fixture f;
  auto& state = f.rt.virtual_stacks["list"];
  state.list.row_keys = {"r0", "r1", "r2", "r3"};
  state.list.start = 1, state.list.end = 3;
  // A new quiet row (id 20) with a child already in the scene (id 5) and a
  // grandchild below that (id 21).
  FlatList fresh{FlatNode{.id = 1}, FlatNode{.parent = 0, .id = 20, .quiet_entry = true},
                 FlatNode{.parent = 1, .id = 5}, FlatNode{.parent = 2, .id = 21}};
  std::vector<std::uint8_t> marks;
  virtual_row_upkeep(apply_window(f.rt_window.runtime()), f.retained, fresh, marks, {});
  EXPECT_EQ(state.window_keys, (runtime::virtual_list::KeySet{"r1", "r2"}));
  EXPECT_TRUE(fresh[2].quiet_entry);
  EXPECT_FALSE(fresh[3].quiet_entry);
  state.list.start = state.list.end = 2;
  virtual_row_upkeep(apply_window(f.rt_window.runtime()), f.retained, fresh, marks, {});
  EXPECT_TRUE(state.window_keys.empty());
}

TEST(VirtualRowUpkeepDeathTest, AWindowOutsideTheRowsStops) {
  Fixture f;
  auto& state = f.rt.virtual_stacks["list"];
  state.list.row_keys = {"r0"};
  state.list.start = 0, state.list.end = 2;
  FlatList fresh;
  std::vector<std::uint8_t> marks;
  EXPECT_DEATH(virtual_row_upkeep(apply_window(f.rt_window.runtime()), f.retained, fresh, marks, {}),
               "range end index out of range for slice");
}

}  // namespace
}  // namespace kelp::commit::apply
