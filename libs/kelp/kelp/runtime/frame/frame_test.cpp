/*
 * Runs a Runtime on watched services and checks what its frames did, in which order and at which
 * clock. A test sets up events, deadlines, a tick or switches on the FrameWatch, calls
 * frame(advance, paint_advance), then reads the runtime's fields and what the watch recorded.
 * Apart from the real-time test, the clock moves by the two arguments, so expected times are plain
 * sums of them. A routed entry such as "1@0" gives the event kind's number and how many paints
 * were recorded before it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/testing/watched_services.h"
#include "kelp/text/text_cx.h"

namespace kelp::runtime {
namespace {

using testing::FrameWatch;
using testing::watched_services;

// The services write into the caller's watch for as long as the runtime runs, so a test declares
// the watch before the runtime and it is destroyed after it.
std::unique_ptr<Runtime> make_runtime(FrameWatch& watch) {
  auto rt = std::make_unique<Runtime>(WindowDescription{}, [](el::StateRef) { return el::El(); }, app_state(0), true,
                                      nullptr, 400.0f, 300.0f, 1.0f, watched_services(watch));
  rt->frame(0.0, 0.0);  // the first frame commits; the tests start from a settled runtime
  // Drops what the setup frame recorded, its commit and paint included, so paint counts and commit
  // lists start at zero. Switches such as handler_changes are reset too, so a test sets them after
  // this call.
  watch = FrameWatch{};
  // run_commit only ORs into frame_reasons, so the setup frame's bits would otherwise still be
  // there when a test compares the value.
  rt->frame_reasons = 0;
  return rt;
}

// One frame call on a clock starting at 0, with the clock expected at each sub-frame's paint. A
// deadline ends a sub-frame early, but not sooner than 0.016667 after the previous end: with
// deadlines 0.3 and 0.301 the second sub-frame ends at 0.3 + 0.016667 = 0.316667, and the third
// takes the rest up to 1.0.
struct SplitCase {
  const char* name;
  std::vector<double> deadlines;
  double advance, paint_advance;
  std::vector<double> sub_frame_ends;
  double motion;  // the motion time after the step: every sub-frame's advance and paint advance
};

TEST(FrameSplit, SubFramesEndAtWakeTimesAndInputWaitsForTheLast) {
  const std::vector<SplitCase> cases = {
      {"one deadline", {0.3}, 0.0, 1.0, {0.3, 1.0}, 1.0},
      {"two deadlines closer than a frame", {0.3, 0.301}, 0.0, 1.0, {0.3, 0.316667, 1.0}, 1.0},
      {"deadlines at 0.1 and 0.5", {0.1, 0.5}, 0.0, 1.0, {0.1, 0.5, 1.0}, 1.0},
      {"a deadline sooner than a frame", {0.005}, 0.0, 1.0, {0.016667, 1.0}, 1.0},
      {"no deadline", {}, 0.0, 1.0, {1.0}, 1.0},
      {"a deadline after the step", {2.0}, 0.0, 1.0, {1.0}, 1.0},
      {"the advance goes first", {0.3}, 0.5, 0.5, {0.3, 1.0}, 1.0},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    FrameWatch watch;
    auto rt = make_runtime(watch);
    rt->wake_deadlines = c.deadlines;
    rt->events.push(InputEvent(EventKind::key_press, "field"));
    rt->frame(c.advance, c.paint_advance);
    ASSERT_EQ(watch.paint_clocks.size(), c.sub_frame_ends.size());
    for (std::size_t i = 0; i < c.sub_frame_ends.size(); ++i) EXPECT_NEAR(watch.paint_clocks[i], c.sub_frame_ends[i], 1e-9);
    EXPECT_NEAR(rt->motion_time.time, c.motion, 1e-9);
    // The key press is routed before the last paint, never earlier.
    EXPECT_EQ(watch.routed, std::vector<std::string>{"1@" + std::to_string(c.sub_frame_ends.size() - 1)});
    // Deadlines at or before the clock must be gone, while a later one stays: 2.0 survives a step
    // that ends at 1.0. An empty list passes as well.
    const std::vector<double> left = rt->wake_deadlines;
    EXPECT_TRUE(std::all_of(left.begin(), left.end(), [&](double d) { return d > rt->clock; }));
  }
}

TEST(FrameSplit, RealTimeRunsOneFrame) {
  FrameWatch watch;
  auto rt = make_runtime(watch);
  // Off virtual time, advance_clock ignores the span and reads the seconds since this instant, so
  // the two 0.5 arguments move the motion time but not the clock.
  rt->start_instant = std::chrono::steady_clock::now();
  rt->wake_deadlines = {1e9};
  rt->frame(0.5, 0.5);
  EXPECT_EQ(watch.paint_clocks.size(), 1u);
}

// The clock lands exactly on 0.25, a value a double holds without rounding, so this pins the
// boundary case: equal counts as due, and 0.5 stays.
TEST(FrameClock, DeadlineEqualToTheClockIsDue) {
  FrameWatch watch;
  auto rt = make_runtime(watch);
  rt->wake_deadlines = {0.25, 0.5};
  rt->frame(0.0, 0.25);
  EXPECT_EQ(rt->wake_deadlines, std::vector<double>{0.5});
}

TEST(FrameClock, PollSkipSkipsTheTickOnceUnlessADeadlineIsDue) {
  FrameWatch watch;
  auto rt = make_runtime(watch);
  int ticks = 0;
  rt->tick = [&](el::StateRef, Tx&, double) {
    ++ticks;
    return false;
  };
  // The skip is set to the current clock. It holds back the tick of one frame and is then used up,
  // so the second frame ticks without any reset here.
  rt->poll_skip = 0.0;
  rt->frame(0.0, 0.01);
  EXPECT_EQ(ticks, 0);
  EXPECT_TRUE(rt->poll_skipped.skipped);
  rt->frame(0.0, 0.01);
  EXPECT_EQ(ticks, 1);
  rt->poll_skip = rt->clock;
  // The clock goes from 0.02 to 0.03 and passes this deadline at 0.025, so the tick runs although
  // a skip was requested.
  rt->wake_deadlines = {rt->clock + 0.005};
  rt->frame(0.0, 0.01);
  EXPECT_EQ(ticks, 2);
  EXPECT_FALSE(rt->poll_skipped.skipped);
}

TEST(FrameClock, NodeClocksFollowTheMotionTimeAtTheirRateOncePerFrame) {
  struct Case {
    const char* name;
    double advance, paint_advance;
    float time_scale;
    double motion;  // after each frame
  };
  const std::vector<Case> cases = {
      {"the advance before input", 0.1, 0.0, 1.0f, 0.1},
      {"the paint's own step", 0.0, 0.1, 1.0f, 0.1},
      {"both", 0.04, 0.06, 1.0f, 0.1},
      {"half speed", 0.04, 0.06, 0.5f, 0.05},
      {"stopped", 0.04, 0.06, 0.0f, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameWatch watch;
    auto rt = make_runtime(watch);
    rt->motion_time.time_scale = c.time_scale;
    kelp_motion::Store& store = rt->motion->store;
    store.set_node_rate(1, 2.0f);
    store.set_node_rate(2, 0.0f);
    store.set_node_rate(3, 3.0f);
    // The index must be read while node 3 still has rate 3; after the next line the node no longer
    // leads to that clock.
    const std::uint32_t unused = *store.node_clock(3);
    store.set_node_rate(3, 1.0f);  // no node uses the clock of rate 3 any more
    // The second frame shows that the node clocks take just what the motion time moved since the
    // previous paint. At half speed a frame adds (0.04 + 0.06) × 0.5 = 0.05, so node 1 at rate 2
    // reads 0.1 and then 0.2.
    for (int frame = 1; frame <= 2; ++frame) {
      rt->frame(c.advance, c.paint_advance);
      EXPECT_NEAR(rt->motion_time.time, frame * c.motion, 1e-12);
      EXPECT_NEAR(store.time(), frame * c.motion, 1e-12);
      EXPECT_NEAR(store.clock_time(1), 2 * frame * c.motion, 1e-12);
      EXPECT_EQ(store.clock_time(2), 0.0);
      EXPECT_EQ(store.clock(unused).time, 0.0);
      EXPECT_EQ(store.clock(0).time, 0.0);  // stands for the motion time itself
    }
  }
}

TEST(FrameClock, MotionCatchesUpToItsWakeAfterAnIdleStretch) {
  FrameWatch watch;
  auto rt = make_runtime(watch);
  rt->motion->store.set_node_rate(1, 2.0f);
  rt->motion_wake = MotionWake{.wake_at = 0.5, .motion_target = 1.0};
  rt->frame(0.0, 0.1);
  // Animations must reach 1.0 at clock 0.5: the catch-up leaves room for this frame's
  // 0.1 s and the 0.4 s of clock that remain.
  EXPECT_NEAR(rt->motion_time.time, 0.6, 1e-12);
  // The catch-up jump reaches the node clocks too, since the paint pass hands them the whole 0.6
  // moved, here at rate 2.
  EXPECT_NEAR(rt->motion->store.clock_time(1), 1.2, 1e-12);
  ASSERT_TRUE(rt->motion_wake.has_value());
  // The clock goes from 0.1 to 0.6 and splits at 0.5. The first part adds 0.4 and brings the
  // motion time to its target of 1.0, with no further jump: 1.0 - 0 - 0.6 - 0.4 = 0. The wake is
  // then cleared, and the last 0.1 gives 1.1.
  rt->frame(0.0, 0.5);  // the wake splits the step
  EXPECT_EQ(watch.paint_clocks.size(), 3u);
  EXPECT_NEAR(watch.paint_clocks[1], 0.5, 1e-12);
  EXPECT_NEAR(rt->motion_time.time, 1.1, 1e-12);
  EXPECT_FALSE(rt->motion_wake.has_value());
  rt->motion_wake = MotionWake{.wake_at = 9.0, .motion_target = 9.0};
  // Deactivating the runtime drops a wake that is still far from due, without running a frame.
  rt->set_active(false);
  EXPECT_FALSE(rt->motion_wake.has_value());
}

TEST(FrameClock, InputOnlyFrameKeepsAnimationTimeAndStillRoutesAndCommits) {
  FrameWatch watch;
  auto rt = make_runtime(watch);
  watch.handler_changes = [](const InputEvent&) { return true; };
  rt->events.push(InputEvent(EventKind::press, "button"));
  rt->frame(0.0, 0.0);
  EXPECT_EQ(rt->motion_time.time, 0.0);
  EXPECT_EQ(watch.routed, std::vector<std::string>{"16@0"});
  // No route reason appears, because nothing was pending when the press was routed; its handler's
  // change is left to the settle pass.
  EXPECT_EQ(watch.commit_reasons, std::vector<std::uint16_t>{reason::input});
}

TEST(FrameTimers, DueHoversAreDeliveredAndRoutedAndTheHeldPressIsConsumed) {
  FrameWatch watch;
  auto rt = make_runtime(watch);
  rt->delayed_hovers = {{.key = "late", .entered = true, .due = 0.5},
                        {.key = "due", .entered = true, .due = 0.1 + 0.0000005}};  // within the slack
  rt->held_press = HeldPress{.key = "button", .due = 0.1};
  rt->frame(0.0, 0.1);
  EXPECT_EQ(watch.routed, std::vector<std::string>{"7@0"});
  ASSERT_EQ(rt->delayed_hovers.size(), 1u);
  EXPECT_EQ(rt->delayed_hovers[0].key, "late");
  EXPECT_FALSE(rt->held_press.has_value());  // consumed whether or not the press is still on it
}

TEST(FrameOrder, StepsRunInTheirFixedOrder) {
  FrameWatch watch;
  auto rt = make_runtime(watch);
  rt->tick = [&](el::StateRef, Tx&, double) {
    watch.log.push_back("tick");
    return true;
  };
  watch.handler_changes = [](const InputEvent&) { return true; };
  rt->events.push(InputEvent(EventKind::key_press, "field"));
  // With an advance above 0 and a paint advance of 0, the log still holds three scroll steps:
  // motion_advance skips its step at 0, while the other two run even with zero time.
  rt->frame(0.016, 0.0);
  const std::vector<std::string> expected = {
      "scroll step",  // motion advance
      "tick",
      "virtual windows",
      // the key press meets the tick's change: a route commit first
      "sticky", "commit", "scroll requests", "route 1",
      "selection", "effects",
      "scroll step",  // what input scrolled is judged before the frame commits
      // the settle pass: the handler's change makes the frame commit
      "sticky", "commit", "scroll requests", "frame scroll requests", "selection",
      "paint",
      "scroll step",  // the paint's own step, inside the paint once its motion scene settled
  };
  EXPECT_EQ(watch.log, expected);
  EXPECT_EQ(watch.commit_reasons,
            (std::vector<std::uint16_t>{reason::poll | reason::route, reason::input}));
  // frame_reasons gathers the bits of both commits, whereas run_commit sets commit_reasons back to
  // 0 once a commit returns.
  EXPECT_EQ(rt->frame_reasons, reason::poll | reason::route | reason::input);
  EXPECT_EQ(rt->commit_reasons, 0);
}

TEST(FrameOrder, QuietFrameDoesNotCommit) {
  FrameWatch watch;
  auto rt = make_runtime(watch);
  // With no tick, event or animation, the frame also tells its host that no further frame is
  // wanted.
  EXPECT_FALSE(rt->frame(0.0, 1.0 / 60));
  EXPECT_TRUE(watch.commit_reasons.empty());
}

TEST(FrameInput, KeyPressesWithoutAChangeCauseNoRouteCommit) {
  FrameWatch watch;
  auto rt = make_runtime(watch);
  rt->events.push(InputEvent(EventKind::key_press, "a"));
  rt->events.push(InputEvent(EventKind::key_press, "b"));
  rt->frame(0.0, 0.0);
  // Each key press passes through route_commit, which commits only if a change is pending or the
  // runtime is dirty.
  EXPECT_TRUE(watch.commit_reasons.empty());
  EXPECT_EQ(watch.routed, (std::vector<std::string>{"1@0", "1@0"}));
}

TEST(FrameInput, DirtyRuntimeCommitsBeforeTheKeyPress) {
  FrameWatch watch;
  auto rt = make_runtime(watch);
  rt->needs_commit = true;
  rt->events.push(InputEvent(EventKind::key_press, "a"));
  rt->frame(0.0, 0.0);
  ASSERT_GE(watch.log.size(), 2u);
  const auto commit = std::find(watch.log.begin(), watch.log.end(), "commit");
  const auto route = std::find(watch.log.begin(), watch.log.end(), "route 1");
  EXPECT_LT(commit, route);
  EXPECT_EQ(watch.commit_reasons.front(), reason::dirty | reason::route);
}

TEST(FrameInput, FirstWindowFocusEventMeetsACommittedTree) {
  FrameWatch watch;
  // Built without make_runtime, whose setup frame would already have committed and so turned
  // first_commit_guard off.
  auto rt = std::make_unique<Runtime>(WindowDescription{}, [](el::StateRef) { return el::El(); }, app_state(0), true,
                                      nullptr, 400.0f, 300.0f, 1.0f, watched_services(watch));
  rt->events.push(InputEvent(EventKind::window_focus));
  rt->frame(0.0, 0.0);
  EXPECT_EQ(watch.log.front(), "commit");
  // The guard calls the commit service directly instead of run_commit, so no reason is set. That
  // one commit also serves the rest of the frame.
  EXPECT_EQ(watch.commit_reasons.front(), 0);
  EXPECT_EQ(rt->commit_count, 1u);
}

TEST(FrameInput, FileDragWaitsOneFrameWhileACommitIsPending) {
  FrameWatch watch;
  auto rt = make_runtime(watch);
  rt->tick = [&](el::StateRef, Tx&, double) { return true; };  // a change every frame
  auto drag = [](std::uint8_t sub_kind) {
    InputEvent e(EventKind::file_drop);
    e.sub_kind = sub_kind;
    return e;
  };
  rt->events.push(drag(1));
  rt->events.push(InputEvent(EventKind::key_press, "k"));
  // The tick's change is pending at intake, so the drag moves to deferred_events and the key
  // press, though queued later, is routed now. The drag goes back to the front of the queue for
  // the next frame, where deferred_requeued stops it from being held again despite a new change.
  rt->frame(0.0, 0.0);
  EXPECT_EQ(watch.routed, std::vector<std::string>{"1@0"});
  EXPECT_TRUE(rt->deferred_requeued);
  rt->events.push(InputEvent(EventKind::key_press, "newer"));
  rt->frame(0.0, 0.0);
  // The held drag comes first, ahead of the newer key press.
  EXPECT_EQ(watch.routed, (std::vector<std::string>{"1@0", "25@1", "1@1"}));
  // A clear alone is never held back.
  rt->events.push(drag(kFileDropLeft));
  rt->frame(0.0, 0.0);
  EXPECT_EQ(watch.routed.back(), "25@2");
}

TEST(FrameInput, EqualWakeRequestsLeaveOneDeadline) {
  FrameWatch watch;
  auto rt = make_runtime(watch);
  rt->tick = [&](el::StateRef, Tx& tx, double) {
    tx.wake_after(0, 500'000'000);
    tx.wake_after(0, 500'000'000);
    return false;
  };
  rt->frame(0.0, 0.1);
  // Wakes count from the clock after the step, 0.1, and 500,000,000 ns is 0.5 s. The expected
  // value is written as a sum because the comparison is exact.
  EXPECT_EQ(rt->wake_deadlines, std::vector<double>{0.1 + 0.5});
}

TEST(FrameSettle, LayoutReadsCommitFourFramesInARowThenWait) {
  FrameWatch watch;
  auto rt = make_runtime(watch);
  watch.reads_queued = true;
  watch.answer_reads = [] { return true; };
  for (int i = 0; i < 6; ++i) rt->frame(0.0, 1.0 / 60);
  // Six frames give four read commits; the fifth and sixth leave the queued reads waiting.
  EXPECT_EQ(watch.commit_reasons, std::vector<std::uint16_t>(4, reason::read));
  watch.scroll_motion = true;  // scrolling moves again: reads are answered again
  rt->frame(0.0, 1.0 / 60);
  EXPECT_EQ(watch.commit_reasons.size(), 5u);
}

TEST(FrameResult, UnsettledListKeepsFramesComingForTwelveFrames) {
  FrameWatch watch;
  auto rt = make_runtime(watch);
  watch.builder_rewindow = true;
  std::vector<bool> answers;
  for (int i = 0; i < 14; ++i) answers.push_back(rt->frame(0.0, 1.0 / 60));
  EXPECT_EQ(std::count(answers.begin(), answers.end(), true), 12);
  // The streak counter grows by one per sub-frame, and these frames are not split. The twelfth
  // answer, at index 11, is still true; the thirteenth exceeds the limit.
  EXPECT_FALSE(answers[12]);
  EXPECT_EQ(rt->frame_requests & frame_request::unsettled, 0);
  watch.builder_rewindow = false;
  // A single frame with nothing to re-window sets the streak back to 0.
  rt->frame(0.0, 1.0 / 60);
  watch.builder_rewindow = true;
  EXPECT_TRUE(rt->frame(0.0, 1.0 / 60));  // the streak starts again
}

TEST(FrameResult, ZeroTimeScaleNeverAsksForAnimation) {
  FrameWatch watch;
  auto rt = make_runtime(watch);
  watch.animations = true;
  rt->motion_time.time_scale = 0.0f;
  rt->frame_requests = 0xffff;
  EXPECT_FALSE(rt->frame(0.0, 1.0 / 60));
  // A time scale of 0 clears the request bits, but unsettled is set after that step and does not
  // depend on the scale, so the mask leaves it out.
  EXPECT_EQ(rt->frame_requests & ~frame_request::unsettled, 0);
  rt->motion_time.time_scale = 1.0f;
  EXPECT_TRUE(rt->frame(0.0, 1.0 / 60));
}

}  // namespace
}  // namespace kelp::runtime
