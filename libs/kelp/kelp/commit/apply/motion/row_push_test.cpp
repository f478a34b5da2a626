// The top of a stack row that moves while the row's extent changes: through
// the real apply, a move against the extent's change becomes a push for the
// stack's follower steps; a move along it slides the content, whose offset
// then starts where it was seen and moves home on the commit's spring.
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

constexpr double kPushFrame = 1.0 / 60.0;
constexpr NodeId kStack = 2, kPushedRow = 3, kTop = 4;

// A root, a following stack, one row of `extent` and the row's first child at `top`.
FlatList stack(float extent, float top) {
  FlatList list(4);
  for (std::uint32_t i = 0; i < 4; ++i) {
    list[i].id = i + 1;
    list[i].key_path = "app/" + std::to_string(i);
    if (i > 0) list[i].parent = i - 1;
    list[i].spring_duration = 0.4f;
  }
  list[0].frame = {0, 0, 300, 300};
  list[1].frame = {0, 0, 300, 200};
  visual_mut(list[1]).follow = el::FollowSpec{};
  list[2].frame = {0, 0, 300, extent};
  list[3].frame = {0, top, 300, 10};
  list[3].presence_mode = PresenceMode::with_row;
  return list;
}

struct Case {
  const char* name;
  float extent;        // the row's new extent (from 20)
  bool pushed;         // the move went against the extent's change
};

TEST(RowPush, AMoveAgainstTheRowsGrowthIsPushedAndOneAlongItSlides) {
  const std::vector<Case> cases{
      {"the row grows while its top moves down", 40, true},
      {"the row shrinks while its top moves down", 10, false},
  };
  for (const Case& c : cases) {
    runtime::testing::BareWindow rt_window;
    window_state::WindowState& rt = rt_window.state();
    Retained retained;
    ApplyState state;
    SceneMotion steps;
    const auto commit = [&](FlatList l) {
      apply(apply_window(rt_window.runtime()), retained, state, {.flat = {.list = std::move(l)}}, {}, steps);
    };
    commit(stack(20, 0));
    commit(stack(20, 0));
    commit(stack(c.extent, 6));
    const auto& pushes = steps.follow_stacks().at(kStack).pushes;
    kelp_motion::Scene& scene = *rt.motion;
    if (c.pushed) {
      ASSERT_EQ(pushes.size(), 1u) << c.name;
      EXPECT_EQ(pushes[0], (PendingPush{.shown = 20, .node = kTop, .row = kPushedRow, .amount = -6})) << c.name;
      EXPECT_FALSE(scene.track_of(kTop, prop::Offset)) << c.name;
      continue;
    }
    EXPECT_TRUE(pushes.empty()) << c.name;
    // The content starts 6 points up (where it was seen) and moves home.
    for (const int f : {0, 6, 12}) {
      if (f > 0)
        for (int k = 0; k < 6; ++k) {
          scene.store.set_time(scene.store.time() + kPushFrame);
          scene.frame();
        }
      const auto offset = *scene.value2(kTop, prop::Offset);
      EXPECT_NEAR(offset[1], kelp_motion::spring::solve(0.4f, 0, -6, 0, 0, static_cast<float>(f * kPushFrame)).value, 1e-3)
          << c.name << " frame " << f;
    }
  }
}

}  // namespace
}  // namespace kelp::commit::apply::motion
