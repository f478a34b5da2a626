// The intervals of a following stack: a push shrinks with its row's
// progress toward the row's target, springs back once it points along the remaining
// way, and goes once it is nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kelp/commit/follow_advance.h"

namespace kelp::commit {
namespace {

using apply::motion::PendingPush;
using runtime::scroll::ScrollFollower;

constexpr NodeId kRowId = 5;

ScrollFollower follower_at(float value, float target) {
  ScrollFollower f;
  f.value = value;
  f.target = target;
  return f;
}

TEST(FollowIntervals, ARescalingIntervalShrinksWithWhatIsLeftOfTheRowsWay) {
  // The row grows from 20 to 60; the push of -8 was noted at 20.
  std::vector<PendingPush> list{{.shown = 20, .node = 9, .row = kRowId, .amount = -8}};
  // The row has gone from 20 to 40 on its way to 60, so 20 of the noted 40 remain and the push
  // becomes -8 * 20 / 40 = -4.
  EXPECT_TRUE(step_intervals(list, kRowId, follower_at(40, 60), 4, 0.3f, 0));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_FLOAT_EQ(list[0].amount, -4.0f) << "half the way is left";
  EXPECT_FLOAT_EQ(list[0].velocity, 4.0f / (4 * runtime::scroll::kFollowStep));
  // The noted position moves along with the amount, so the next call scales -4 by the way left
  // from 40 and not from 20 again.
  EXPECT_EQ(list[0].shown, 40.0f);
  EXPECT_TRUE(list[0].rescaling);
}

TEST(FollowIntervals, WithNoStepsNoVelocityIsDerivedAndRescalingStillHappens) {
  std::vector<PendingPush> list{{.shown = 20, .node = 9, .row = kRowId, .amount = -8, .velocity = 3}};
  // Zero steps span no time to divide by, so the velocity of 3 has to come through untouched while
  // the amount is still halved.
  step_intervals(list, kRowId, follower_at(40, 60), 0, 0.3f, 0);
  EXPECT_FLOAT_EQ(list[0].amount, -4.0f);
  EXPECT_EQ(list[0].velocity, 3.0f);
}

TEST(FollowIntervals, AtTheTargetARescalingIntervalIsNothingAndGoesInTheSameCall) {
  std::vector<PendingPush> list{{.shown = 20, .node = 9, .row = kRowId, .amount = -8},
                                {.shown = 20, .node = 10, .row = 6, .amount = -8}};
  // The answer concerns the asked row alone: it is false although the list still holds the
  // interval of row 6.
  EXPECT_FALSE(step_intervals(list, kRowId, follower_at(60, 60), 1, 0.3f, 0));
  ASSERT_EQ(list.size(), 1u) << "another row's interval stays";
  EXPECT_EQ(list[0].row, 6u);
}

TEST(FollowIntervals, AnIntervalAlongTheRemainingWayStopsRescalingAndSpringsBack) {
  std::vector<PendingPush> list{{.shown = 20, .node = 9, .row = kRowId, .amount = 8}};
  // The push of 8 and the remaining way of 20 have the same sign, which ends the rescaling; the
  // spring drives the amount from then on.
  EXPECT_TRUE(step_intervals(list, kRowId, follower_at(40, 60), 24, 0.3f, 0));
  EXPECT_FALSE(list[0].rescaling);
  EXPECT_GT(list[0].amount, 0.0f);
  EXPECT_LT(list[0].amount, 8.0f) << "a tenth of a second of the spring";
  // The frame limit turns a spring that never settles into a failure below instead of an endless
  // loop.
  for (int frame = 0; frame < 120 && !list.empty(); ++frame)
    step_intervals(list, kRowId, follower_at(40, 60), 4, 0.3f, 0);
  EXPECT_TRUE(list.empty()) << "it settles and goes";
}

TEST(FollowIntervals, ASmallIntervalThatStillMovesFastStaysUntilItSlows) {
  std::vector<PendingPush> list{
      {.shown = 20, .node = 9, .row = kRowId, .amount = 0.005f, .velocity = 40, .rescaling = false}};
  // With zero steps nothing moves, so the two calls differ in velocity alone: the amount of 0.005
  // stays at 40 and goes at 0.4.
  EXPECT_TRUE(step_intervals(list, kRowId, follower_at(60, 60), 0, 0.3f, 0));
  list[0].velocity = 0.4f;
  EXPECT_FALSE(step_intervals(list, kRowId, follower_at(60, 60), 0, 0.3f, 0));
}

}  // namespace
}  // namespace kelp::commit
