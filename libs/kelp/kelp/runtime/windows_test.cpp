/*
 * Checks the idle and exit steps against a fake loop and fake hosts. The hosts write into the
 * loop's own log, so one comparison covers the order of calls across the loop and all its hosts.
 */
#include "kelp/runtime/windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelp::windows {
namespace {

using std::chrono::milliseconds;

struct Loop final : EventLoop {
  std::vector<std::string> log;
  Wait wait;
  bool exit = false;
  // Stored but not logged, so the log comparison leaves the wait out and the test checks it by
  // itself.
  void set_wait(Wait w) override { wait = w; }
  void apply_pending_cursors() override { log.push_back("cursors"); }
  bool exit_requested() const override { return exit; }
  void stop_clipboard_worker() override { log.push_back("clipboard"); }
};

struct Host final : AnyHost {
  Host(std::vector<std::string>& log, std::string name, bool poll, std::optional<Instant> wake)
      : log(log), name(std::move(name)), poll(poll), wake(wake) {}
  bool step(EventLoop&) override {
    log.push_back(name + " step");
    return poll;
  }
  std::optional<Instant> next_wake() override { return wake; }
  void close_requested() override { log.push_back(name + " close"); }
  void destroy() override { log.push_back(name + " destroy"); }
  // A reference to the loop's log: the loop must outlive its hosts, which is why the tests declare
  // it before the pump.
  std::vector<std::string>& log;
  std::string name;
  bool poll;
  std::optional<Instant> wake;
};

TEST(AboutToWait, WaitFollowsTheHosts) {
  const Instant now = std::chrono::steady_clock::now();
  struct Case {
    const char* name;
    bool poll_a, poll_b;
    std::optional<Instant> wake_a, wake_b;
    Wait expected;
  };
  // In the first case the earlier time, 16 ms, belongs to the later host, so taking the first wake
  // time found would fail. In the second, host a has a wake time and b's poll still decides.
  const std::vector<Case> cases = {
      {"earliest wake", false, false, now + milliseconds(250), now + milliseconds(16),
       {.kind = Wait::Kind::until, .until = now + milliseconds(16)}},
      {"a poll request wins over wake times", false, true, now + milliseconds(16), std::nullopt,
       {.kind = Wait::Kind::poll}},
      {"nothing to wake for", false, false, std::nullopt, std::nullopt, {.kind = Wait::Kind::next_event}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loop loop;
    Pump pump;
    pump.hosts.push_back(std::make_unique<Host>(loop.log, "a", c.poll_a, c.wake_a));
    pump.hosts.push_back(nullptr);  // an empty slot is skipped
    pump.hosts.push_back(std::make_unique<Host>(loop.log, "b", c.poll_b, c.wake_b));
    about_to_wait(pump, loop);
    EXPECT_EQ(loop.wait, c.expected);
    EXPECT_EQ(loop.log, (std::vector<std::string>{"cursors", "a step", "b step"}));
  }
}

TEST(Exiting, ClosesUnlessExitWasRequestedAndAlwaysDestroys) {
  for (const bool requested : {false, true}) {
    Loop loop;
    loop.exit = requested;
    Pump pump;
    pump.hosts.push_back(std::make_unique<Host>(loop.log, "a", false, std::nullopt));
    pump.hosts.push_back(std::make_unique<Host>(loop.log, "b", false, std::nullopt));
    exiting(pump, loop);
    // Both closes come before the first destroy, so no host is torn down while another still has
    // its close callback to run.
    const std::vector<std::string> closing = {"a close", "b close", "a destroy", "b destroy", "clipboard"};
    const std::vector<std::string> ending = {"a destroy", "b destroy", "clipboard"};
    EXPECT_EQ(loop.log, requested ? ending : closing);
    EXPECT_TRUE(pump.hosts.empty());
  }
}

}  // namespace
}  // namespace kelp::windows
