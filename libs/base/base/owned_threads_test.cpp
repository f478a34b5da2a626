#include "base/owned_threads.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <latch>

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
    EXPECT_EQ(threads_named("owned-test-thre"), 0);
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
  EXPECT_EQ(threads_named("owned-wait"), 0);
}

}  // namespace
}  // namespace base
