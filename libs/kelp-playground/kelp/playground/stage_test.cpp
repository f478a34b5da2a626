#include "kelp/playground/stage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kelp/playground/testing/sessions.h"

namespace kelp::playground {
namespace {

StagedScene scene() { return StagedScene{.state = testing::model_state(), .schedule = {}}; }

StageAction note(std::vector<std::string>& ran, std::string name) {
  return [&ran, name](StateRef, StageCx&, double) { ran.push_back(name); };
}

TEST(StageSchedule, DueActionsRunInTimeThenListOrder) {
  std::vector<std::string> ran;
  StagedScene s = scene();
  s.schedule = {{.time = 2, .action = note(ran, "late")},
                {.time = 1, .action = note(ran, "first")},
                {.time = 1, .action = note(ran, "second")},
                {.time = 3 + 0.0000005, .action = note(ran, "within the slack")},
                {.time = 3 + 0.000002, .action = note(ran, "next frame")}};
  runtime::Tx tx;
  std::vector<el::KeyEvent> keys;
  EXPECT_TRUE(stage::view(s, tx, keys, 3));
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "late", "within the slack"}));
  ASSERT_EQ(s.schedule.size(), 1u);
  ASSERT_EQ(tx.wakes.size(), 1u);
  EXPECT_EQ(tx.wakes[0].seconds, 0u);
  EXPECT_NEAR(tx.wakes[0].nanos, 1000, 1);
}

TEST(StageSchedule, AnActionRescheduledAtOnceRunsAtMost64Times) {
  StagedScene s = scene();
  int runs = 0;
  StageAction again = [&](StateRef, StageCx& cx, double t) {
    ++runs;
    cx.schedule_at(t, again);
  };
  s.schedule.push_back({.time = 0, .action = again});
  runtime::Tx tx;
  std::vector<el::KeyEvent> keys;
  stage::view(s, tx, keys, 0);
  EXPECT_EQ(runs, 64);
  EXPECT_EQ(tx.wakes.at(0).seconds, 0u);
  EXPECT_EQ(tx.wakes.at(0).nanos, 0);
}

// Any time is kept: one that is not a number never falls due, one infinitely
// far waits without a wake-up, one infinitely early is due at once.
TEST(StageSchedule, ActionsAtTimesThatAreNotFiniteStayUntilTheyAreDue) {
  const struct {
    double time;
    bool runs;
  } cases[] = {{NAN, false}, {INFINITY, false}, {-INFINITY, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.time);
    std::vector<std::string> ran;
    StagedScene s = scene();
    runtime::Tx tx;
    std::vector<el::KeyEvent> keys;
    StageCx cx{.tx = tx, .schedule = s.schedule, .key_queue = keys};
    cx.schedule_at(c.time, note(ran, "scheduled"));
    EXPECT_EQ(stage::view(s, tx, keys, 10), c.runs);
    EXPECT_EQ(ran, c.runs ? std::vector<std::string>{"scheduled"} : std::vector<std::string>{});
    EXPECT_EQ(s.schedule.size(), c.runs ? 0u : 1u);
    EXPECT_TRUE(tx.wakes.empty()) << "nothing that waits can fall due";
    // A later frame still does not run what never falls due.
    runtime::Tx later;
    EXPECT_FALSE(stage::view(s, later, keys, 1e9));
  }
}

// A time that is a number but past what a wake-up can say waits as long as
// one can, instead of turning into a wrapped or undefined count.
TEST(StageSchedule, AnActionFarOffWaitsAsLongAsAWakeUpCan) {
  std::vector<std::string> ran;
  StagedScene s = scene();
  s.schedule.push_back({.time = 1e300, .action = note(ran, "far off")});
  runtime::Tx tx;
  std::vector<el::KeyEvent> keys;
  EXPECT_FALSE(stage::view(s, tx, keys, 10));
  EXPECT_TRUE(ran.empty());
  ASSERT_EQ(tx.wakes.size(), 1u);
  EXPECT_EQ(tx.wakes[0].seconds, std::numeric_limits<std::uint64_t>::max());
  EXPECT_GE(tx.wakes[0].nanos, 0);
  EXPECT_LT(tx.wakes[0].nanos, 1'000'000'000);
}

}  // namespace
}  // namespace kelp::playground
