// Which frames a headless run steps and captures, from its options alone.
#include "kelp/tooling/frame_plan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kelp::tooling::headless {
namespace {

TEST(HeadlessFramePlan, OptionsGiveTheCapturedRangeAndTheSnapshotFrame) {
  const struct {
    const char* name;
    void (*set)(ToolingArgs&);
    std::uint64_t frames, at_frame, last_frame;
  } cases[] = {
      {"a snapshot alone steps one frame and snaps it", [](ToolingArgs& a) { a.snap = "out.png"; }, 0, 0, 0},
      {"no frames asked", [](ToolingArgs& a) { a.frames = 0; }, 0, 0, 0},
      {"ten frames snap the last", [](ToolingArgs& a) { a.frames = 10; }, 10, 9, 9},
      {"two seconds at 60 per second", [](ToolingArgs& a) { a.duration = {DurationKind::seconds, 2.0}; }, 120, 119, 119},
      {"a duration rounding to no frame still captures one",
       [](ToolingArgs& a) { a.duration = {DurationKind::seconds, 0.001}; }, 1, 0, 0},
      {"an automatic length ends a second after a script without events",
       [](ToolingArgs& a) { a.duration = {DurationKind::automatic, 0}; }, 61, 60, 60},
      {"a video is of automatic length", [](ToolingArgs& a) { a.video = "out.mp4"; }, 61, 60, 60},
  };
  for (const auto& c : cases) {
    ToolingArgs options;
    c.set(options);
    const FramePlan plan = frame_plan(options);
    EXPECT_EQ(plan.frames, c.frames) << c.name;
    EXPECT_EQ(plan.at_frame, c.at_frame) << c.name;
    EXPECT_EQ(plan.last_frame, c.last_frame) << c.name;
    EXPECT_EQ(plan.fps, 60) << c.name;
  }
}

TEST(HeadlessFramePlan, SecondsBecomeFramesRoundedAndSaturated) {
  const struct {
    double seconds;
    std::uint64_t frame;
  } cases[] = {
      {1.5, 90},
      {0.025, 2},  // 1.5 frames: halves away from zero
      {0.0249, 1},
      {-3, 0},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {1e300, std::numeric_limits<std::uint64_t>::max()},
      {std::numeric_limits<double>::infinity(), std::numeric_limits<std::uint64_t>::max()},
  };
  for (const auto& c : cases) EXPECT_EQ(frame_index(c.seconds, 60), c.frame) << c.seconds;
}

}  // namespace
}  // namespace kelp::tooling::headless
