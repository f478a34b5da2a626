// When the per-node pass may leave a node alone.
#include "kelp/commit/apply/motion/node_pass.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kelp/commit/node_paint.h"
#include "kelp/el/el.h"
#include "kelp/el/visual.h"
#include "kelp/runtime/commit_driver/apply_window.h"
#include "kelp/runtime/testing/bare_window.h"
#include "kelp/text/text_cx.h"
#include "kelp/window_state/window_state.h"

namespace kelp::commit::apply::motion {
using runtime::commit_driver::apply_window;
namespace {

// The parent field is an index into the list, not an id. Both lists built here keep
// nodes[1].parent at 0, so giving node 0 another id puts node 2 under another parent although
// nothing in node 2 itself differs.
FlatList pair_list(NodeId parent_id) {
  FlatList nodes(2);
  nodes[0].id = parent_id;
  nodes[1].id = 2;
  nodes[1].parent = 0;
  nodes[1].frame = {0, 10, 50, 20};
  return nodes;
}

TEST(Unchanged, OnlyANodeThatRestsAsBeforeIsSkipped) {
  runtime::testing::BareWindow rt_window;
  window_state::WindowState& rt = rt_window.state();
  kelp_motion::Scene& scene = *rt.motion;
  const FlatList old_nodes = pair_list(1);
  // The scene starts out agreeing with the old list: same frames, same parent. Here the parent is
  // named by its id, 1, where the list uses index 0.
  scene.insert(1, {.rect = old_nodes[0].frame}, false, 0);
  scene.insert(2, {.parent = 1, .rect = old_nodes[1].frame}, false, 0);
  struct Case {
    const char* name;
    void (*change)(FlatList&);
    bool skipped;
  };
  // Each row after the first changes one thing, so a failure names the comparison at fault. The
  // 1e-6 row rules out a tolerance on the frame, and the NaN row covers a value that compares
  // unequal even to itself.
  const Case cases[] = {
      {"nothing changed", [](FlatList&) {}, true},
      {"moved by 1e-6", [](FlatList& n) { n[1].frame.x = 1e-6f; }, false},
      {"a NaN in the frame", [](FlatList& n) { n[1].frame.width = std::nanf(""); }, false},
      {"another parent", [](FlatList& n) { n[0].id = 9; }, false},
      {"scaled", [](FlatList& n) { n[1].scale = 0.5f; }, false},
      {"a presence look",
       [](FlatList& n) { visual_mut(n[1]).presence_look = el::Rc<kelp_motion::PresenceSpec>::make({}); }, false},
      {"another opacity", [](FlatList& n) { paint_mut(n[1]).opacity = 0.5f; }, false},
  };
  runtime::Tx tx;
  const LandingHold hold;
  for (const Case& c : cases) {
    // A fresh list per case keeps changes from adding up. The scene is shared by the cases, which
    // works as long as unchanged() leaves it as it found it.
    FlatList nodes = pair_list(1);
    c.change(nodes);
    const ApplyPlan plan{.old_nodes = old_nodes, .new_nodes = nodes, .tx = tx, .mode = {}, .hold = hold};
    const ApplyWindow window = apply_window(rt_window.runtime());
    const PassContext cx{.window = window, .scene = scene, .plan = plan};
    EXPECT_EQ(unchanged(cx, 1, old_nodes[1]), c.skipped) << c.name;
  }
  // Once a node of the pass shifted, no later node is skipped.
  FlatList nodes = pair_list(1);
  const ApplyPlan plan{.old_nodes = old_nodes, .new_nodes = nodes, .tx = tx, .mode = {}, .hold = hold};
  const ApplyWindow window = apply_window(rt_window.runtime());
  PassContext cx{.window = window, .scene = scene, .plan = plan};
  // Index 0 is the parent, which comes before the node asked about. Both lists are equal here, so
  // the recorded shift is the one thing that can turn the answer from true to false.
  cx.mark_shift(0);
  EXPECT_FALSE(unchanged(cx, 1, old_nodes[1]));
}

// An old node whose contents a move carried into the new list is what the move left
// behind: it holds no marks and no records, so the carried node's own stand for them.
TEST(Unchanged, ACarriedNodeIsJudgedByWhatItCarried) {
  runtime::testing::BareWindow rt_window;
  kelp_motion::Scene& scene = *rt_window.state().motion;
  FlatList old_nodes = pair_list(1);
  scene.insert(1, {.rect = old_nodes[0].frame}, false, 0);
  scene.insert(2, {.parent = 1, .rect = old_nodes[1].frame}, false, 0);
  // The placeholder is made in a copy, since old_nodes still supplies the frames the scene was
  // filled with.
  FlatList moved_from = old_nodes;
  leave_placeholder(moved_from[1]);
  struct Case {
    const char* name;
    void (*change)(FlatList&);
    bool carried;
    bool skipped;
  };
  // The first two rows have identical lists and differ in the carried flag alone: an emptied old
  // node counts as unchanged when its contents are known to have come here. The two mark rows
  // leave scale and look at rest, so the mark by itself is enough to refuse the skip.
  const Case cases[] = {
      {"carried as it was", [](FlatList&) {}, true, true},
      {"taken but not carried here", [](FlatList&) {}, false, false},
      {"carried, and moved by its layout", [](FlatList& n) { n[1].frame.y = 11; }, true, false},
      {"carried with its scale mark", [](FlatList& n) { n[1].scale_tracked = true; }, true, false},
      {"carried with its group rest mark", [](FlatList& n) { n[1].group_rest = true; }, true, false},
      {"carried under another parent", [](FlatList& n) { n[0].id = 9; }, true, false},
      {"carried with a loop", [](FlatList& n) { visual_mut(n[1]).loop = kelp_motion::LoopSpec{}; }, true, false},
  };
  runtime::Tx tx;
  const LandingHold hold;
  for (const Case& c : cases) {
    FlatList nodes = pair_list(1);
    c.change(nodes);
    const ApplyPlan plan{.old_nodes = moved_from, .new_nodes = nodes, .tx = tx, .mode = {}, .hold = hold};
    const ApplyWindow window = apply_window(rt_window.runtime());
    const PassContext cx{.window = window, .scene = scene, .plan = plan};
    // The old node handed over is the placeholder, so what is compared has to come from the new
    // node and the scene.
    EXPECT_EQ(unchanged(cx, 1, moved_from[1], c.carried), c.skipped) << c.name;
  }
}

}  // namespace
}  // namespace kelp::commit::apply::motion
