#include "kelp/playground/stage.h"

#include <gtest/gtest.h>

#include <cmath>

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

TEST(StageSchedule, ActionsAtTimesThatAreNotFiniteAreDropped) {
  for (const double bad : {NAN, INFINITY, -INFINITY}) {
    std::vector<std::string> ran;
    StagedScene s = scene();
    runtime::Tx tx;
    std::vector<el::KeyEvent> keys;
    StageCx cx{.tx = tx, .schedule = s.schedule, .key_queue = keys};
    cx.schedule_at(bad, note(ran, "scheduled"));
    s.schedule.push_back({.time = bad, .action = note(ran, "pushed")});
    EXPECT_FALSE(stage::view(s, tx, keys, 10)) << bad;
    EXPECT_TRUE(ran.empty()) << bad;
    EXPECT_TRUE(s.schedule.empty()) << bad;
    EXPECT_TRUE(tx.wakes.empty()) << "no wake-up for an action that can never run";
  }
}

}  // namespace
}  // namespace kelp::playground
