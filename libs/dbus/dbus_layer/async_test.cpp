#include "dbus_layer/async.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace dbus_layer {
namespace {
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

Op<int> now_with(int value) {
  return Op<int>([value]() -> Poll<int> { return value; });
}

TEST(Race, WhenBothSidesAreReadyEitherMayWinAndNoneIsPolledAfter) {
  int first = 0, second = 0;
  for (int i = 0; i < 200; ++i) {
    auto r = race(now_with(1), now_with(2));
    auto polled = r.poll();
    ASSERT_TRUE(polled && *polled);
    (**polled == 1 ? first : second) += 1;
  }
  EXPECT_GT(first, 0);
  EXPECT_GT(second, 0);
}

TEST(Race, AgainstATimeLimit) {
  Reactor reactor;
  struct Case {
    std::chrono::milliseconds sleep;
    std::chrono::milliseconds limit;
    bool slept;
  };
  for (const auto& c : std::vector<Case>{{20ms, 2000ms, true}, {2000ms, 20ms, false}}) {
    // Timed from before the deadlines are set: making the race may itself take a
    // while on a loaded machine, and the sleep's deadline counts from its making.
    const auto start = Clock::now();
    auto op = race(map<int>(sleep_until(reactor, start + c.sleep), []() -> std::expected<int, base::Error> { return 7; }),
                   fail_after<int>(reactor, c.limit, base::Error("too late")));
    auto result = block_on(reactor, op);
    const auto took = Clock::now() - start;
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->has_value(), c.slept);
    if (!c.slept) {
      EXPECT_EQ(result->error().message(), "too late");
    }
    EXPECT_GE(took, std::min(c.sleep, c.limit));
    EXPECT_LT(took, std::max(c.sleep, c.limit));
  }
}

TEST(BlockOn, AStopRequestWithAWakeUpEndsTheWait) {
  Reactor reactor;
  std::atomic<bool> stop{false};
  // A deadline the clock never reaches, and a time limit too long to add to the clock.
  for (int kind = 0; kind < 2; ++kind) {
    auto never = kind == 0 ? sleep_until(reactor, Clock::time_point::max())
                           : map<void>(fail_after<int>(reactor, std::chrono::nanoseconds::max(), base::Error("never")),
                                       [](int) -> std::expected<void, base::Error> { return {}; });
    stop = false;
    std::thread stopper([&] {
      std::this_thread::sleep_for(50ms);
      stop = true;
      reactor.wake();
    });
    const auto start = Clock::now();
    EXPECT_FALSE(block_on(reactor, never, [&] { return stop.load(); }).has_value());
    EXPECT_LT(Clock::now() - start, 2s);
    stopper.join();
  }
}

}  // namespace
}  // namespace dbus_layer
