// The application's tick: when it posts, from what the controller and the
// main window report, and the thread that follows that plan.
#include "main/app/tick_thread.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace talvo::main {
namespace {

using namespace std::chrono_literals;
using main_window::TimedWork;
using TickClock = std::chrono::steady_clock;

// The plan is a pure function of the reported work and the last post, so exact instants are
// compared here with no thread and no sleeping.
TEST(TickPlan, EveryPeriodWhileSomethingMovesElseAtTheDueInstantElseOnlyWhenWoken) {
  const TickClock::time_point last = TickClock::now();
  struct Case {
    const char* name;
    TimedWork work;
    std::optional<TickClock::time_point> at;
  };
  // Ticking is decided before the timer is looked at, and a timer is clamped from below: due at
  // last + 1 ms gives max(last + 1 ms, last + 33 ms) = last + 33 ms.
  const Case cases[] = {
      {"nothing timed", {}, std::nullopt},
      {"something moves with time", {.ticking = true}, last + 33ms},
      {"a later timer does not slow the ticks", {.ticking = true, .due = last + 5s}, last + 33ms},
      {"a timer ahead", {.due = last + 5s}, last + 5s},
      {"a timer sooner than a period after the last tick", {.due = last + 1ms}, last + 33ms},
      {"a timer already passed", {.due = last - 1s}, last + 33ms},
  };
  for (const Case& k : cases) EXPECT_EQ(next_tick_at(k.work, last), k.at) << k.name;
}

TEST(TickPlan, TwoClientsTickWhenEitherDoesAndAreDueAtTheEarlierInstant) {
  const TickClock::time_point t = TickClock::now();
  struct Case {
    const char* name;
    TimedWork a, b, both;
  };
  const Case cases[] = {
      {"neither", {}, {}, {}},
      {"one ticks", {.ticking = true}, {.due = t}, {.ticking = true, .due = t}},
      {"the earlier timer", {.due = t + 2s}, {.due = t + 1s}, {.due = t + 1s}},
      {"one timer", {}, {.due = t}, {.due = t}},
  };
  // Merged in both orders: the thread always folds the controller's work with the main window's,
  // so the plan must not depend on which of them holds the earlier timer.
  for (const Case& k : cases) {
    EXPECT_EQ(k.a.with(k.b), k.both) << k.name;
    EXPECT_EQ(k.b.with(k.a), k.both) << k.name;
  }
}

// A tick thread whose ticks are counted.
class CountedTicks : public ::testing::Test {
 protected:
  // Waits at most `limit` for `n` ticks in all.
  bool reaches(int n, std::chrono::seconds limit = 10s) {
    std::unique_lock lock(mutex_);
    // The count runs from construction, so ticks that came before this call satisfy it too;
    // callers wait for more by adding to a count they read earlier.
    return ticked_.wait_for(lock, limit, [&] { return ticks_ >= n; });
  }
  int ticks() {
    const std::lock_guard lock(mutex_);
    return ticks_;
  }
  // The ticks that were told a reported timer fell due.
  int timer_ticks() {
    const std::lock_guard lock(mutex_);
    return timer_ticks_;
  }

  std::mutex mutex_;
  std::condition_variable ticked_;
  int ticks_ = 0;
  int timer_ticks_ = 0;
  // Declared last: the thread starts inside this initializer and its callback uses the members
  // above, which must already exist. It is also destroyed first, joining before they go.
  TickThread thread_{[this](bool timer_due) {
    {
      // Both counts change under one lock, so whoever has seen a timer's tick counted also sees it
      // in `timer_ticks_`.
      const std::lock_guard lock(mutex_);
      ++ticks_;
      if (timer_due) ++timer_ticks_;
    }
    ticked_.notify_all();
  }};
};

TEST_F(CountedTicks, TicksFromTheStartUntilTheControllerSaysNothingIsTimed) {
  ASSERT_TRUE(reaches(2)) << "the controller's first poll comes from the tick";
  thread_.report(TickClient::Controller, {});
  const int settled = ticks();
  // About nine periods of 33 ms: a thread still ticking would go well past the one extra tick
  // allowed below.
  std::this_thread::sleep_for(300ms);
  // A tick already on its way when the report came may still run.
  EXPECT_LE(ticks(), settled + 1) << "asleep while nothing is timed";
}

TEST_F(CountedTicks, AReportOrAWakeStartsItAgainAndADueInstantIsServedOnce) {
  thread_.report(TickClient::Controller, {});
  // Lets a tick already under way finish, so that the count read next is a steady base.
  std::this_thread::sleep_for(100ms);
  int seen = ticks();

  thread_.report(TickClient::MainWindow, {.ticking = true});
  EXPECT_TRUE(reaches(seen + 3)) << "the main window's timed work ticks";
  EXPECT_EQ(timer_ticks(), 0) << "no timer fell due";
  thread_.report(TickClient::MainWindow, {});
  std::this_thread::sleep_for(100ms);
  seen = ticks();

  thread_.report(TickClient::Controller, {.due = TickClock::now() + 100ms});
  EXPECT_TRUE(reaches(seen + 1)) << "the store's timer";
  // Had the served instant stayed in the held work, it would be planned again every 33 ms and the
  // count would run on during this sleep.
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(ticks(), seen + 1) << "a served timer waits for the next report";
  EXPECT_EQ(timer_ticks(), 1) << "its tick is told that a timer fell due (the store names only timers ahead)";

  const std::uint64_t one = 1;
  ASSERT_EQ(::write(thread_.wake_fd(), &one, sizeof one), static_cast<ssize_t>(sizeof one));
  // Neither client has timed work left, so the thread waits with no timeout and only this write
  // can end the wait with a tick.
  EXPECT_TRUE(reaches(seen + 2)) << "a write to its descriptor (the stop signal's) ticks at once";
  EXPECT_EQ(timer_ticks(), 1);
}

}  // namespace
}  // namespace talvo::main
