// Which frames a headless run steps and captures, from its options alone.
#include "kelp/tooling/frame_plan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kelp::tooling::headless {
namespace {

// No case here passes a script, so automatic lengths rest on the default end of 1.0 s: frame 60 at
// 60 per second, and 61 frames with both ends counted.
TEST(HeadlessFramePlan, OptionsGiveTheCapturedRangeAndTheSnapshotFrame) {
  const struct {
    const char* name;
    // A plain function pointer is enough because the setters capture nothing.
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
    // Fresh options for each case keep one setter's changes out of the next.
    ToolingArgs options;
    c.set(options);
    // value() throws if the plan is an error, so a refused plan fails the test here instead of
    // being read.
    const FramePlan plan = frame_plan(options).value();
    EXPECT_EQ(plan.frames, c.frames) << c.name;
    EXPECT_EQ(plan.at_frame, c.at_frame) << c.name;
    EXPECT_EQ(plan.last_frame, c.last_frame) << c.name;
    EXPECT_EQ(plan.fps, 60) << c.name;
  }
}

TEST(HeadlessFramePlan, RatesStartsTimesAndTheScriptsEndShapeThePlan) {
  // The end is the last event at 2 s plus one second, so a video at 60 per second runs over frames
  // 0 to 180.
  const ScriptTimes two_seconds{.marks = {}, .end_mark = std::nullopt, .end = 3.0, .has_events = true};
  // The mark and the end differ so that the case shows which one wins: at 10 per second the mark
  // gives frames 0 to 15, while 2.5 s would give 26 frames.
  const ScriptTimes end_mark{.marks = {{"end", 1.5}}, .end_mark = 1.5, .end = 2.5, .has_events = true};
  // This script ends at frame 90, before the start at frame 120, which leads to the single
  // captured frame.
  const ScriptTimes half_second{.marks = {}, .end_mark = std::nullopt, .end = 1.5, .has_events = true};
  const struct {
    const char* name;
    void (*set)(ToolingArgs&);
    ScriptTimes script;
    double fps;
    std::uint64_t start_frame, frames, at_frame, last_frame;
  } cases[] = {
      {"a video of a script whose last event is at 2 s", [](ToolingArgs& a) { a.video = "v.mp4"; }, two_seconds, 60, 0,
       181, 180, 180},
      {"dumps end at the end mark",
       [](ToolingArgs& a) {
         a.out = "frames";
         a.fps = 10;
       },
       end_mark, 10, 0, 16, 15, 15},
      {"a start after the script's end captures one frame",
       [](ToolingArgs& a) {
         a.start = {.seconds = 2};
         a.duration = {DurationKind::automatic, 0};
       },
       half_second, 60, 120, 1, 120, 120},
      {"no range and a later snapshot",
       [](ToolingArgs& a) {
         // An explicit zero captures nothing, yet the run must still step up to the snapshot at 1
         // s, frame 60.
         a.frames = 0;
         a.at = TimeRef{.seconds = 1};
       },
       {}, 60, 0, 0, 60, 60},
      {"a snapshot at a mark", [](ToolingArgs& a) { a.at = TimeRef{.mark = "end-0.5"}; }, end_mark, 60, 0, 0, 60, 60},
      {"a rate below one", [](ToolingArgs& a) { a.fps = 0; }, {}, 1, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    ToolingArgs options;
    c.set(options);
    const auto plan = frame_plan(options, c.script);
    // The message is only evaluated when the assertion fails, which is when plan holds an error to
    // read.
    ASSERT_TRUE(plan) << c.name << ": " << plan.error();
    EXPECT_EQ(plan->fps, c.fps) << c.name;
    EXPECT_EQ(plan->start_frame, c.start_frame) << c.name;
    EXPECT_EQ(plan->frames, c.frames) << c.name;
    EXPECT_EQ(plan->at_frame, c.at_frame) << c.name;
    EXPECT_EQ(plan->last_frame, c.last_frame) << c.name;
  }
}

// The default script has no marks, so resolving the snapshot's time fails and frame_plan hands the
// message on unchanged.
TEST(HeadlessFramePlan, AMarkTheScriptLacksIsTheRunsError) {
  ToolingArgs options;
  options.at = TimeRef{.mark = "intro"};
  EXPECT_EQ(frame_plan(options).error(), "no mark intro in the script (marks: none)");
}

// A day at a thousand frames a second would run for days: a run longer than
// the bound is refused before its first frame.
TEST(HeadlessFramePlan, ARunPastTheFrameBoundIsRefused) {
  ToolingArgs options;
  options.fps = 1000;
  options.at = TimeRef{.seconds = 86400};
  // 86400 s at 1000 per second is index 86,400,000, and the message counts frame 0 as well.
  EXPECT_EQ(frame_plan(options).error(), "the run would step more than 1000000 frames: 86400001");
  // This is the last snapshot time that passes: index 999,999 makes exactly 1,000,000 frames.
  options.at = TimeRef{.seconds = 999.999};
  ASSERT_TRUE(frame_plan(options));
  EXPECT_EQ(frame_plan(options)->last_frame, 999'999u);
}

// An offset reaching before the start gives 0: end is at 4, so end-10 would be -6. An unknown name
// with a valid offset is reported as a missing mark, by the name alone, while an unreadable offset
// on a known name is reported as an invalid time.
TEST(ScriptMarkTime, MarkTextsResolveAgainstTheScriptsMarks) {
  const std::vector<script::Mark> marks{{"intro", 1}, {"end", 4}};
  const struct {
    const char* text;
    std::expected<double, std::string> time;
  } cases[] = {
      {"intro+0.5", 1.5},
      {"end-10", 0.0},
      {"intro", 1.0},
      {"outro", std::unexpected("no mark outro in the script (marks: intro, end)")},
      {"intro+x", std::unexpected("invalid mark time intro+x: expected an exact mark name or NAME+SECONDS/NAME-SECONDS "
                                  "(marks: intro, end)")},
      {"outro+1", std::unexpected("no mark outro in the script (marks: intro, end)")},
  };
  // Comparing the expected objects whole checks value against value or message against message, so
  // a success where an error is due also fails.
  for (const auto& c : cases) EXPECT_EQ(script::mark_time(marks, c.text), c.time) << c.text;
}

// The cases sit on both sides of each limit: 0.0249 s is 1.494 frames and rounds down, NaN fails
// the greater-than-zero test just as -3 does, and 1e300 and infinity must saturate before the cast
// to an integer.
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
