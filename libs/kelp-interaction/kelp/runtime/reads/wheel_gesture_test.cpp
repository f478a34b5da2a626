#include "kelp/runtime/reads/wheel_gesture.h"

#include <gtest/gtest.h>

namespace kelp::runtime {
namespace {

// A gesture that ended at 1.0 with its target key still set.
WheelGesture ended_with_target() {
  WheelGesture g;
  wheel_begin(g, 0.5, {});
  g.target.key = "list";
  g.target.axis = WheelAxis::horizontal;
  wheel_end(g, 1.0);
  return g;
}

TEST(WheelGesture, ContinuesWithinFiftyMilliseconds) {
  WheelGesture soon = ended_with_target();
  const std::uint64_t first = soon.id;
  EXPECT_EQ(wheel_begin(soon, 1.04, {}), first);
  EXPECT_TRUE(soon.continuing);
  EXPECT_TRUE(soon.active);
  EXPECT_FALSE(soon.ended);

  WheelGesture late = ended_with_target();
  EXPECT_EQ(wheel_begin(late, 1.06, {}), first + 1);
  EXPECT_FALSE(late.continuing);
  EXPECT_EQ(late.tracked_id, late.id);  // nothing queued: the target is dropped
  EXPECT_FALSE(late.target.key);
  EXPECT_FALSE(late.target.axis);
}

TEST(WheelGesture, AContinuationIsNotContinuedAgain) {
  WheelGesture g = ended_with_target();
  wheel_begin(g, 1.01, {});
  wheel_end(g, 1.02);
  const std::uint64_t id = g.id;
  EXPECT_EQ(wheel_begin(g, 1.03, {}), id + 1);
}

TEST(WheelGesture, QueuedEventsOfTheCurrentGestureKeepItGoing) {
  WheelGesture g;
  wheel_begin(g, 0, {});
  wheel_end(g, 0.1);
  // Untracked and targetless: continues only when a queued event carries the id.
  g.tracked_id = 99;
  EXPECT_EQ(wheel_begin(g, 0.12, {.current_id = false, .none = false}), 2u);
  EXPECT_EQ(g.tracked_id, 99u);  // events still queued: the tracked target stays
  wheel_end(g, 0.2);
  EXPECT_EQ(wheel_begin(g, 0.22, {.current_id = true, .none = false}), 2u);
}

TEST(WheelGesture, CancelKeepsTheTargetWhileEventsAreQueued) {
  WheelGesture g = ended_with_target();
  const std::uint64_t tracked = g.tracked_id;
  wheel_cancel(g, {.current_id = false, .none = false});
  EXPECT_EQ(g.id, tracked + 1);
  EXPECT_EQ(g.tracked_id, tracked);
  EXPECT_EQ(g.target.key, "list");
  EXPECT_FALSE(g.begin_time);
  EXPECT_FALSE(g.active);
  wheel_cancel(g, {});
  EXPECT_EQ(g.tracked_id, g.id);
  EXPECT_FALSE(g.target.key);
}

}  // namespace
}  // namespace kelp::runtime
