/*
 * Exercises the reactor with real timers, a pipe and a second thread. Each test owns its reactor
 * and runs the rounds itself, so callbacks and checks share the test's thread.
 */
#include "dbus_layer/reactor.h"

#include <gtest/gtest.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace dbus_layer {
namespace {
using namespace std::chrono_literals;

TEST(Reactor, TimersFireInDeadlineOrderAndCancelledOnesNever) {
  Reactor reactor;
  std::string order;
  reactor.timer(30ms, [&] { order += 'c'; });
  reactor.timer(1ms, [&] { order += 'a'; });
  // Due before 'b' and 'c', so a failed cancel would put 'x' into the string before the third
  // letter ends the loop.
  const auto cancelled = reactor.timer(5ms, [&] { order += 'x'; });
  reactor.timer(10ms, [&] { order += 'b'; });
  reactor.cancel(cancelled);
  reactor.run_until([&] { return order.size() == 3; });
  EXPECT_EQ(order, "abc");
}

TEST(Reactor, WatchReportsReadinessUntilCancelled) {
  Reactor reactor;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::vector<char> seen;
  Reactor::Id id = 0;
  // The id is captured by reference because watch returns it only after the callback is built. One
  // byte is read per call, so "xyz" takes three rounds.
  id = reactor.watch(fds[0], EPOLLIN, [&](std::uint32_t events) {
    ASSERT_TRUE(events & EPOLLIN);
    char c;
    ASSERT_EQ(read(fds[0], &c, 1), 1);
    seen.push_back(c);
    if (c == 'z') reactor.cancel(id);
  });
  ASSERT_EQ(write(fds[1], "xyz", 3), 3);
  reactor.run_until([&] { return seen.size() == 3; });
  ASSERT_EQ(write(fds[1], "w", 1), 1);
  reactor.run_once(20ms);  // cancelled: the byte stays unread
  EXPECT_EQ(seen, (std::vector<char>{'x', 'y', 'z'}));
  close(fds[0]);
  close(fds[1]);
}

TEST(Reactor, WakeFromAnotherThreadEndsAnUnlimitedWait) {
  Reactor reactor;
  const auto start = std::chrono::steady_clock::now();
  std::thread waker([&] {
    std::this_thread::sleep_for(20ms);
    reactor.wake();
  });
  // Without a timeout, only the wake can end this round; a lost one would hang here.
  reactor.run_once(std::nullopt);
  waker.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(Reactor, ATimerCancelledByAnEarlierCallbackOfTheSameRoundDoesNotRun) {
  Reactor reactor;
  bool second_ran = false;
  Reactor::Id second = 0;
  reactor.timer(1ms, [&] { reactor.cancel(second); });
  second = reactor.timer(1ms, [&] { second_ran = true; });
  std::this_thread::sleep_for(5ms);  // both expire before the round
  reactor.run_once(0ms);
  // A second round would catch the other timer if it had merely been put off.
  reactor.run_once(5ms);
  EXPECT_FALSE(second_ran);
}

}  // namespace
}  // namespace dbus_layer
