/*
 * Checks two things the Runtime works out from its own fields: whether the frame root is dark, and
 * how wheel gestures continue or end on its clock.
 */
#include <gtest/gtest.h>

#include "kelp/commit/node_paint.h"
#include "kelp/el/el.h"
#include "kelp/el/motion_prop.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"

namespace kelp::runtime {
namespace {

std::unique_ptr<Runtime> make(bool transparent = false) {
  return std::make_unique<Runtime>(WindowDescription{.title = {}, .transparent = transparent},
                                   [](el::StateRef) { return el::El(); }, app_state(0), true, nullptr, 400, 300, 1);
}

commit::FlatNode root(el::Color background) {
  commit::FlatNode n;
  n.key_path = "root";
  // The motion store is keyed by this id, so the fill set for 5 below applies to this node.
  n.id = 5;
  paint_mut(n).background = background;
  return n;
}

TEST(RuntimeFrameRoot, DarknessWithTheAnimatedFill) {
  auto rt = make();
  EXPECT_EQ(rt->frame_root_is_dark(), std::nullopt);  // no nodes
  rt->nodes = {root({0.1f, 0.1f, 0.1f, 0.6f})};
  EXPECT_EQ(rt->frame_root_is_dark(), true);
  // The animated fill wins over the node's own background: 0.1 grey read as dark, 0.9 grey does
  // not.
  rt->motion->store.jump4(5, el::prop_id(el::MotionProp::fill), kelp_motion::ValueKind::Color, {0.9f, 0.9f, 0.9f, 1});
  EXPECT_EQ(rt->frame_root_is_dark(), false);
  // A transparent window gives no answer, even with an opaque dark root.
  auto clear = make(true);
  clear->nodes = {root({0.1f, 0.1f, 0.1f, 1})};
  EXPECT_EQ(clear->frame_root_is_dark(), std::nullopt);
}

TEST(RuntimeWheel, GesturesOnTheRuntimeClockAndItsQueue) {
  auto rt = make();
  const std::uint64_t first = rt->wheel_begin();
  rt->wheel.target.key = "list";
  rt->clock = 1.0;
  rt->wheel_end();
  rt->clock = 1.04;
  // The gesture ended at 1.0 and begins again at 1.04, 40 ms later, so it keeps its id.
  EXPECT_EQ(rt->wheel_begin(), first);  // continues within 50 ms
  rt->wheel_end();
  // A queued wheel event keeps the tracked target through a cancel.
  InputEvent wheel(EventKind::wheel);
  // The event carries the gesture's id, which ties it to the target being tracked.
  wheel.word = rt->wheel.id;
  rt->events.push(std::move(wheel));
  rt->wheel_cancel();
  EXPECT_EQ(rt->wheel.target.key, "list");
  EXPECT_NE(rt->wheel.tracked_id, rt->wheel.id);
}

}  // namespace
}  // namespace kelp::runtime
