// What a host asks of a painting window between frames: a stepping loop's next
// step is work until a frame takes it, a frame callback that repeats a window
// setting wants no frame for it, and a window that is not active leaves its
// changed live values for later.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/runtime/paint/testing/window.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/timing/host_glue.h"
#include "kelp_motion/looping.h"

namespace kelp::runtime {
namespace {

using paint::testing::Window;

// A dot that jumps in four steps a second.
el::El four_step_dot(el::StateRef) {
  const kelp_motion::LoopSpec spec{
      .curve = kelp_motion::curve::Sweep{.easing = kelp_motion::Easing::steps(4, kelp_motion::Easing::JumpEnd),
                                         .to = {20, 0}},
      .period = 1};
  return el::El::column().key("app").size(320, 200).child(
      el::El().key("dot").size(10, 10).background({0, 0, 0, 1}).loop(spec));
}

TEST(HostGlueRoad, ASteppingLoopsNextStepIsWorkFromTheMomentItIsSet) {
  Window w(four_step_dot);
  w.frame(0);
  w.frame(1);  // the dot's entry has settled; the loop sleeps until its next step
  ASSERT_TRUE(w.rt.motion_wake);
  ASSERT_TRUE(w.rt.wake_deadlines.empty());
  ASSERT_LT(w.rt.clock, w.rt.motion_wake->wake_at);
  int ticks = 0;
  w.rt.tick = [&ticks](el::StateRef, Tx&, double) {
    ++ticks;
    return false;
  };
  // Before the step: the frame callback alone would let the step go by, so
  // the host is told to run a frame and the callback waits for it.
  EXPECT_FALSE(is_idle(w.rt));
  EXPECT_EQ(poll_idle(w.rt), IdleAnswer::Busy);
  EXPECT_EQ(ticks, 0);

  w.rt.clock = w.rt.motion_wake->wake_at;  // the host's timer fired at the step
  EXPECT_FALSE(is_idle(w.rt));

  // The frame at the step catches the loop up and sets its next step.
  const double step_at = w.rt.clock;
  w.frame(0);
  ASSERT_TRUE(w.rt.motion_wake);
  EXPECT_NEAR(w.rt.motion_wake->wake_at, step_at + 0.25, 1e-6);
  EXPECT_FALSE(is_idle(w.rt));

  // A window that is no longer active drops the step and has nothing to do.
  w.rt.set_active(false);
  EXPECT_TRUE(is_idle(w.rt));
}

std::optional<std::uint8_t> asked_rendering;

el::El plain_view(el::StateRef) { return el::El::column().key("app").size(320, 200); }

TEST(HostGlueRoad, ARepeatedWindowSettingWantsNoFrame) {
  Window w(plain_view);
  w.frame(0);
  w.frame(1);
  w.rt.tick = [](el::StateRef, Tx& tx, double) {
    tx.text_rendering = asked_rendering;
    return false;
  };
  struct Step {
    std::optional<std::uint8_t> asked;
    bool wants_frame;
  };
  const std::vector<Step> steps = {
      {1, true},              // the first request changes the window
      {1, false},             // the same again changes nothing
      {std::nullopt, false},  // no request
      {2, true},              // a new value
      {1, true},              // back to the earlier one
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    asked_rendering = steps[i].asked;
    EXPECT_EQ(tick(w.rt), steps[i].wants_frame) << "step " << i;
  }
}

TEST(HostGlueRoad, ChangedLiveValuesOfAnInactiveWindowLeaveItIdle) {
  Window w(plain_view);
  w.rt.set_waker([] {});
  w.frame(0);
  w.frame(1);
  ASSERT_TRUE(is_idle(w.rt));
  w.rt.set_active(false);
  w.rt.wake_handle->request();
  EXPECT_TRUE(is_idle(w.rt)) << "an inactive window takes no live values in";
  w.rt.set_active(true);
  EXPECT_FALSE(is_idle(w.rt));
}

}  // namespace
}  // namespace kelp::runtime
