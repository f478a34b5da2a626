// Rows of a following stack that come back in another order, through the real
// apply: each moved row lands at its new place at once and its content starts
// where the row was, moving home on the commit's spring.
#include <gtest/gtest.h>

#include "kelp/commit/apply/apply.h"
#include "kelp/commit/apply/motion/scene_motion.h"
#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/el/visual.h"
#include "kelp/runtime/commit_driver/apply_window.h"
#include "kelp/runtime/testing/bare_window.h"
#include "kelp/window_state/window_state.h"
#include "kelp/text/text_cx.h"
#include "kelp_motion/spring.h"

namespace kelp::commit::apply::motion {
using runtime::commit_driver::apply_window;
namespace {

namespace prop = kelp_motion::prop;

constexpr double kReorderFrame = 1.0 / 60.0;
constexpr NodeId kReorderStack = 2, A = 11, B = 12, C = 13;

// A root and a following stack of rows 20 points high, top to bottom.
FlatList stack(std::initializer_list<NodeId> rows) {
  FlatList list(2);
  list[0].id = 1;
  list[0].key_path = "app";
  list[0].frame = {0, 0, 300, 300};
  list[1].id = kReorderStack;
  list[1].parent = 0;
  list[1].key_path = "app/list";
  list[1].frame = {0, 0, 300, 200};
  visual_mut(list[1]).follow = el::FollowSpec{};
  float y = 0;
  for (const NodeId id : rows) {
    FlatNode& row = list.emplace_back();
    row.id = id;
    row.parent = 1;
    row.key_path = "app/list/" + std::to_string(id);
    row.frame = {0, y, 300, 20};
    row.spring_duration = 0.4f;
    y += 20;
  }
  return list;
}

TEST(RowReorderApply, ReorderedRowsStartWhereTheyWereAndMoveHome) {
  struct Case {
    const char* name;
    bool reduced_motion;
    bool instant;
    std::unordered_map<NodeId, float> offsets;  // worked: old tops A 0, B 20, C 40; new C 0, A 20, B 40
  };
  const Case cases[] = {
      {"animated", false, false, {{C, 40.0f}, {A, -20.0f}, {B, -20.0f}}},
      {"reduced motion", true, false, {}},
      {"an instant commit", false, true, {}},
  };
  for (const Case& c : cases) {
    runtime::testing::BareWindow rt_window;
    window_state::WindowState& rt = rt_window.state();
    Retained retained;
    ApplyState state;
    SceneMotion steps;
    const auto commit = [&](FlatList l, const runtime::Tx& tx = {}) {
      apply(apply_window(rt_window.runtime()), retained, state,
            {.flat = {.list = std::move(l)}, .reduced_motion = c.reduced_motion}, tx, steps);
    };
    commit(stack({A, B, C}));
    commit(stack({A, B, C}));
    EXPECT_TRUE(steps.follow_stacks().at(kReorderStack).reorder.empty()) << c.name << ": the same order";
    runtime::Tx tx;
    if (c.instant) tx.instant();
    commit(stack({C, A, B}), tx);
    EXPECT_EQ(steps.follow_stacks().at(kReorderStack).reorder, c.offsets) << c.name;
    kelp_motion::Scene& scene = *rt.motion;
    for (const int f : {0, 6, 12}) {
      if (f > 0)
        for (int k = 0; k < 6; ++k) {
          scene.store.set_time(scene.store.time() + kReorderFrame);
          scene.frame();
        }
      const auto t = static_cast<float>(f * kReorderFrame);
      for (const auto& [id, from] : cases[0].offsets) {
        const float want =
            c.offsets.empty() ? 0.0f : kelp_motion::spring::solve(0.4f, 0, from, 0, 0, t).value;
        EXPECT_NEAR(scene.value2(id, prop::Offset).value_or(std::array<float, 2>{})[1], want, 1e-3)
            << c.name << " row " << id << " frame " << f;
      }
    }
    // The rows themselves are at their new places at once.
    EXPECT_EQ(scene.rect(C, prop::Frame)->y, 0.0f) << c.name;
    EXPECT_EQ(scene.rect(B, prop::Frame)->y, 40.0f) << c.name;
  }
}

}  // namespace
}  // namespace kelp::commit::apply::motion
