// Presence on commit through the real apply: a virtual row that comes back into its
// stack's window unseen starts its entry over and rejoins the window keys, and the
// scene node keeps the node's trailing flag.
#include "kelp/commit/apply/motion/presence.h"

#include <gtest/gtest.h>

#include "kelp/commit/apply/motion/testing/motion_window.h"
#include "kelp/commit/node_paint.h"
#include "kelp/el/el.h"
#include "kelp/el/visual.h"
#include "kelp_motion/spring.h"

namespace kelp::commit::apply::motion {
namespace {

namespace prop = kelp_motion::prop;

constexpr double kPresenceFrame = 1.0 / 60.0;

// Rows by id, 20 points apart, under the stack "app".
FlatList rows(std::initializer_list<NodeId> ids) {
  FlatList list(1);
  list[0].id = 1;
  list[0].key_path = "app";
  list[0].frame = {0, 0, 100, 200};
  float y = 0;
  for (const NodeId id : ids) {
    FlatNode& n = list.emplace_back();
    n.id = id;
    n.parent = 0;
    n.key_path = "app/" + std::to_string(id);
    n.frame = {0, y, 100, 20};
    n.spring_duration = 0.4f;
    y += 20;
  }
  return list;
}

class Presence : public testing::MotionWindow {
 protected:
  float presence(NodeId id) { return scene().store.value1(id, prop::Presence).value_or(-1); }
  // The last paint saw every node of the retained list but `hidden`.
  void painted_without(NodeId hidden) {
    LastPaint& p = state.last_paint;
    p = {.valid = true};
    for (const FlatNode& n : retained.list) {
      p.visible.push_back(n.id == hidden ? 0 : 1);
      p.opacity.push_back(1);
    }
  }
};

TEST_F(Presence, AnUnseenRowOfReplacedRowsStartsItsEntryOverAndRejoinsTheWindow) {
  struct Case {
    const char* name;
    bool keys_changed;
    bool rows_survive;
    NodeId unseen;  // the node the last paint did not show
    bool restarted;
  };
  const Case cases[] = {
      {"replaced rows, the row was unseen", true, false, 3, true},
      {"the rows survived", true, true, 3, false},
      {"the keys did not change", false, false, 3, false},
      {"the row was seen", true, false, 2, false},
  };
  for (const Case& c : cases) {
    rt.motion = std::make_unique<kelp_motion::Scene>();
    retained = {};
    state = {};
    rt.virtual_stacks.clear();
    commit(rows({2, 4}));
    frames(1);
    commit(rows({2, 3, 4}));  // row 3 enters: 0.3 s from 0 to 1
    frames(6);
    const float before = presence(3);
    ASSERT_NEAR(before, kelp_motion::spring::solve(0.3f, 0, 0, 0, 1, static_cast<float>(6 * kPresenceFrame)).value, 1e-4)
        << c.name;
    runtime::virtual_list::VirtualStackState& stack = rt.virtual_stacks["app"];
    stack.list.row_keys = {"2"};
    stack.list.start = 0;
    stack.list.end = 1;
    stack.list.keys_changed = c.keys_changed;
    stack.list.rows_survive = c.rows_survive;
    painted_without(c.unseen);
    commit(rows({2, 3}));  // row 4 goes: some node leaves, so the paint is asked
    EXPECT_EQ(presence(3), c.restarted ? 0.0f : before) << c.name;
    EXPECT_EQ(rt.virtual_stacks.at("app").window_keys.contains("3"), c.restarted) << c.name;
    EXPECT_EQ(scene().presence_state(3).first, kelp_motion::Entering) << c.name;
  }
}

TEST_F(Presence, TheSceneNodeKeepsTheNodesTrailingFlag) {
  const auto with_trailing = [](std::uint8_t flag) {
    FlatList list = rows({2});
    paint_mut(list[1]).trailing = flag;
    return list;
  };
  for (const std::uint8_t flag : {1, 0, 1}) {
    commit(with_trailing(flag));
    EXPECT_EQ(scene().node(*scene().slot_of(2)).trailing, flag);
  }
}

}  // namespace
}  // namespace kelp::commit::apply::motion
