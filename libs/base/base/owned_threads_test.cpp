#include "base/owned_threads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <latch>
#include <thread>

namespace base {
namespace {

int threads_named(const std::string& name) {
  int count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    if (std::string(std::istreambuf_iterator<char>(comm), {}) == name + "\n") ++count;
  }
  return count;
}

// A joined thread leaves /proc/self/task a moment after the join returns: the
// kernel wakes the joiner when the thread's memory is released, and unlists
// the task only when it is reaped just after. So the count of threads that
// have all been joined is read until it drops, for a bounded time.
int threads_named_after_join(const std::string& name) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int count = threads_named(name);
  while (count != 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    count = threads_named(name);
  }
  return count;
}

TEST(OwnedThreads, StopCancelsAndWaitsForEveryThreadEvenOnesStartedByAThread) {
  std::atomic<int> finished = 0;
  {
    OwnedThreads threads("owned-test-thread-name");  // longer than Linux keeps
    std::latch running(2);
    for (int i = 0; i < 2; ++i) {
      threads.start([&threads, &running, &finished] {
        running.count_down();
        while (!threads.cancel()->load()) std::this_thread::yield();
        // Started while the owner is stopping: waited for too.
        threads.start([&finished] { ++finished; });
        ++finished;
      });
    }
    running.wait();
    EXPECT_EQ(threads_named("owned-test-thre"), 2);
    threads.stop();
    EXPECT_TRUE(threads.cancel()->load());
    EXPECT_EQ(finished.load(), 4);
    EXPECT_EQ(threads_named_after_join("owned-test-thre"), 0);
  }
}

TEST(OwnedThreads, WaitAllLeavesTheOwnerUsable) {
  OwnedThreads threads("owned-wait");
  std::atomic<int> runs = 0;
  for (int round = 0; round < 3; ++round) {
    threads.start([&runs] { ++runs; });
    threads.wait_all();
    EXPECT_EQ(runs.load(), round + 1);
  }
  EXPECT_FALSE(threads.cancel()->load());
  EXPECT_EQ(threads_named_after_join("owned-wait"), 0);
}

}  // namespace
}  // namespace base
