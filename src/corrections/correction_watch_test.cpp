#include "corrections/correction_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace talvo::corrections {
namespace {

using namespace std::chrono_literals;

int threads_named(const std::string& name) {
  int count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string line;
    std::getline(comm, line);
    if (line == name) ++count;
  }
  return count;
}

// The thread's name as Linux keeps it (15 bytes).
const std::string watcher_name = std::string("correction-watch").substr(0, 15);

// Waits until `count` threads carry the watcher's name; the thread names itself
// as it starts and disappears shortly after it returns.
bool wait_for_watchers(int count) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (threads_named(watcher_name) != count) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

TEST(NormalizeLineBreaks, Table) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"a\r\nb", "a\nb"},
      {"a\rb", "a\nb"},
      {"\r\r\n\n", "\n\n\n"},
      {"a\n\rb", "a\n\nb"},
      {"\xFF\r\xC3", "\xFF\n\xC3"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(normalize_line_breaks(in), want) << in;
}

TEST(CorrectionWatch, TakesRequestsReportsNothingAndEndsWhenDropped) {
  CorrectionWatch watch = start_correction_watch();
  ASSERT_TRUE(wait_for_watchers(1)) << "no thread named correction-watch appeared";

  EXPECT_TRUE(watch.requests.send(ResetRequest{}));
  EXPECT_TRUE(watch.requests.send(TextRequest{"hello\r\nworld\r", 42}));
  EXPECT_TRUE(watch.requests.send(TextRequest{"", 0}));
  EXPECT_TRUE(watch.requests.send(ResetRequest{}));
  // A copy of the sender keeps the watcher alive.
  base::Sender<WatchRequest> second = watch.requests;
  { auto dropped = std::move(watch.requests); }
  EXPECT_TRUE(second.send(TextRequest{"still here", 1}));
  EXPECT_EQ(watch.events.recv_for(50ms).error(), base::RecvError::timeout);
  EXPECT_EQ(threads_named(watcher_name), 1);

  { auto dropped = std::move(second); }
  // The watcher drains what was sent, never answers, and closes its events.
  const auto last = watch.events.recv_for(5s);
  ASSERT_FALSE(last.has_value());
  EXPECT_EQ(last.error(), base::RecvError::closed);
  EXPECT_TRUE(wait_for_watchers(0)) << "the correction-watch thread did not end";
}

TEST(CorrectionWatch, ReplacingAWatcherEndsOnlyTheOldOne) {
  {
    CorrectionWatch old_watch = start_correction_watch();
    CorrectionWatch new_watch = start_correction_watch();
    ASSERT_TRUE(wait_for_watchers(2));
    old_watch = std::move(new_watch);  // the old ends drop here
    ASSERT_TRUE(wait_for_watchers(1));
    EXPECT_TRUE(old_watch.requests.send(TextRequest{"text", 7}));
    EXPECT_EQ(old_watch.events.try_recv().error(), base::RecvError::empty);
  }
  EXPECT_TRUE(wait_for_watchers(0));
}

}  // namespace
}  // namespace talvo::corrections
