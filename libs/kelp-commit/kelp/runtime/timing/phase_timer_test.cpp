/*
 * Drives the phase timers with a hand-moved clock and checks which table slots collect, and how
 * often the clock is read. The fixture resets the thread's timing values around each timer test,
 * since they are shared by everything on the thread. The settings test at the end only parses text
 * and needs neither clock nor fixture.
 */
#include "kelp/runtime/timing/phase_timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "kelp/runtime/timing/settings.h"
#include "kelp/runtime/testing/manual_clock.h"

namespace kelp::runtime::timing {
namespace {

using std::chrono::microseconds;

using StepClock = runtime::testing::ManualClock;

// Each test starts from empty tables with both switches off and a clock of
// its own, and leaves the thread that way.
class PhaseTimerTest : public ::testing::Test {
 protected:
  // Assigning a fresh value also switches the budget off, whatever the environment set when the
  // thread's values were first made.
  void SetUp() override { thread_timing() = ThreadTiming{}; }
  void TearDown() override { thread_timing() = ThreadTiming{}; }
  StepClock clock;
  // Declared after `clock`, so it is built from a finished clock and destroyed before it.
  ThreadClockScope scope{clock};
};

TEST_F(PhaseTimerTest, AddsIntoTheTablesThatCollect) {
  struct Case {
    std::string name;
    bool budget, timing;
    double want_perf, want_frame;
    int want_reads;
  };
  const std::vector<Case> cases = {
      {"both off: the clock is never read", false, false, 0, 0, 0},
      {"budget only", true, false, 2.5, 0, 2},
      {"interaction timing only", false, true, 0, 2.5, 2},
      {"both", true, true, 2.5, 2.5, 2},
  };
  for (const Case& c : cases) {
    // Replacing the whole value also zeroes both tables, so no case sees the milliseconds of the
    // one before.
    thread_timing() = ThreadTiming{.frame_timing_on = c.timing, .commit_budget_on = c.budget};
    clock.reads = 0;
    {
      const PhaseTimer t = PhaseTimer::start(Phase::Layout);
      EXPECT_EQ(t.active(), c.budget || c.timing) << c.name;
      // The timer ends with this block: 2500 microseconds become 2.5 ms, and the two clock reads
      // are the one at the start and the one at the end.
      clock.at += microseconds(2500);
    }
    EXPECT_DOUBLE_EQ(perf_phase_ms()[2], c.want_perf) << c.name;
    EXPECT_DOUBLE_EQ(frame_phase_ms()[2], c.want_frame) << c.name;
    EXPECT_EQ(clock.reads, c.want_reads) << c.name;
    for (std::size_t i : {0, 1, 3, 4, 5}) EXPECT_EQ(frame_phase_ms()[i] + perf_phase_ms()[i], 0.0) << c.name;
  }
}

TEST_F(PhaseTimerTest, ClockGoingBackwardsAddsZero) {
  thread_timing().frame_timing_on = true;
  clock.at += microseconds(5000);
  {
    const PhaseTimer t = PhaseTimer::start(Phase::Paint);
    clock.at -= microseconds(1000);
  }
  // The timer starts at 5000 microseconds and ends at 4000; the negative millisecond must not
  // reduce the phase's sum.
  EXPECT_EQ(frame_phase_ms()[4], 0.0);
}

// The switch is on by the time the timer ends, but without a start time there is nothing to
// measure from.
TEST_F(PhaseTimerTest, TimerStartedInactiveStaysInactiveWhenCollectionStarts) {
  {
    const PhaseTimer t = PhaseTimer::start(Phase::View);
    thread_timing().frame_timing_on = true;
    clock.at += microseconds(1000);
  }
  EXPECT_EQ(frame_phase_ms()[0], 0.0);
}

TEST_F(PhaseTimerTest, PhasesAccumulateAndAMovedTimerEndsOnce) {
  thread_timing().frame_timing_on = true;
  for (int i = 0; i < 3; ++i) {
    PhaseTimer t = PhaseTimer::start(Phase::Apply);
    clock.at += microseconds(1000);
    // `moved` is destroyed before `t` and adds 1 ms; the emptied `t` adds nothing. Three rounds
    // give 3 ms, where a double end would give 6.
    const PhaseTimer moved(std::move(t));
  }
  EXPECT_DOUBLE_EQ(frame_phase_ms()[5], 3.0);
}

TEST_F(PhaseTimerTest, OwnerEndedPhases) {
  frame_phase_add(Phase::Text, 1.5);  // checks nothing
  EXPECT_DOUBLE_EQ(frame_phase_ms()[3], 1.5);
  phase_add(Phase::Text, 4.0);  // neither collects
  EXPECT_DOUBLE_EQ(frame_phase_ms()[3], 1.5);
  thread_timing().commit_budget_on = true;
  phase_add(Phase::Text, 4.0);
  EXPECT_DOUBLE_EQ(perf_phase_ms()[3], 4.0);
  EXPECT_DOUBLE_EQ(frame_phase_ms()[3], 1.5);
}

TEST(TimingSettings, PositiveMilliseconds) {
  struct Case {
    std::optional<std::string_view> text;
    std::optional<double> want;
  };
  const std::vector<Case> cases = {
      {"8", 8.0},   {" 12.5\t", 12.5}, {"+3", 3.0},        {"0", std::nullopt},   {"-3", std::nullopt},
      {"abc", std::nullopt}, {"", std::nullopt}, {"NaN", std::nullopt}, {"8ms", std::nullopt}, {std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_positive_ms(c.text), c.want) << (c.text ? std::string(*c.text) : "unset");
  }
  EXPECT_EQ(parse_positive_ms("33").value_or(kDefaultSlowMs), 33.0);
  EXPECT_EQ(parse_positive_ms("0").value_or(kDefaultSlowMs), 16.666666666666668);
}

}  // namespace
}  // namespace kelp::runtime::timing
