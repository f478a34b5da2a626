#include "kelp/windows/overlay/layer_watch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

#include "base/testing/context_switches.h"

namespace kelp::windows::overlay {
namespace {

// Counts the watch thread's wakes and lets the test wait for the next one.
struct Wakes {
  std::mutex mutex;
  std::condition_variable changed;
  int count = 0;

  void wake() {
    const std::lock_guard lock(mutex);
    ++count;
    changed.notify_all();
  }
  bool wait_for(int n) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(30), [&] { return count >= n; });
  }
};

struct Pipe {
  int read = -1, write = -1;
  Pipe() {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    read = fds[0];
    write = fds[1];
  }
  ~Pipe() {
    if (read >= 0) close(read);
    if (write >= 0) close(write);
  }
};

TEST(OverlayLayerWatch, AReadableConnectionWakesTheUiThreadAgainAfterEachAck) {
  Pipe p;
  Wakes wakes;
  LayerWatch watch(p.read, [&] { wakes.wake(); });
  ASSERT_EQ(write(p.write, "x", 1), 1);
  ASSERT_TRUE(wakes.wait_for(1));
  watch.ack();
  ASSERT_TRUE(wakes.wait_for(2)) << "the byte is still unread, so the watch wakes again";
  EXPECT_TRUE(watch.running());
}

TEST(OverlayLayerWatch, AHungUpConnectionEndsTheWatch) {
  Pipe p;
  std::atomic<int> wakes{0};
  LayerWatch watch(p.read, [&] { ++wakes; });
  close(p.write);
  p.write = -1;
  ASSERT_TRUE(watch.wait_ended(30)) << "the watch kept polling a connection that hung up";
  EXPECT_FALSE(watch.running());
  const int after_end = wakes.load();
  watch.ack();
  EXPECT_EQ(wakes.load(), after_end);
}

// Whether the detached thread of every earlier watch has ended within a second.
bool no_watch_thread_left() {
  for (int i = 0; i < 1000; ++i) {
    if (!base::testing::thread_switches(getpid(), "kelp-layer-watch").has_value()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

TEST(OverlayLayerWatch, AQuietConnectionLetsTheWatchSleepAndAStopEndsItAtOnce) {
  // The threads are found by name: an earlier test's watch, whose thread is
  // detached and may still be ending, would be read in place of this one's.
  ASSERT_TRUE(no_watch_thread_left());
  Pipe p;
  std::optional<std::uint64_t> before;
  {
    LayerWatch watch(p.read, [] {});
    for (int i = 0; i < 3000 && !before; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      before = base::testing::thread_switches(getpid(), "kelp-layer-watch");
    }
    ASSERT_TRUE(before.has_value()) << "the watch thread never named itself";
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    const std::optional<std::uint64_t> after = base::testing::thread_switches(getpid(), "kelp-layer-watch");
    ASSERT_TRUE(after.has_value());
    // A watch that looked at its stop flag on a quarter-second timeout woke
    // four times in this second; one that sleeps on its descriptors, at most
    // once (while it was still starting).
    EXPECT_LE(*after - *before, 1);
  }
  EXPECT_TRUE(no_watch_thread_left()) << "the stopped watch was still running a second later";
}

}  // namespace
}  // namespace kelp::windows::overlay
