// A bounded queue between threads: a full queue holds its sender back until
// a consumer takes a value, and closing it lets the consumers finish.
#include "base/bounded_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace base {
namespace {

TEST(BoundedQueue, AFullQueueHoldsTheSenderUntilAValueIsTaken) {
  BoundedQueue<int> queue(2);
  ASSERT_TRUE(queue.push(1));
  ASSERT_TRUE(queue.push(2));
  std::atomic<bool> third_in{false};
  std::thread sender([&] {
    EXPECT_TRUE(queue.push(3));
    third_in = true;
  });
  // The sender can only be done after the first value left.
  EXPECT_EQ(queue.pop(), 1);
  sender.join();
  EXPECT_TRUE(third_in);
  EXPECT_EQ(queue.pop(), 2);
  EXPECT_EQ(queue.pop(), 3);
}

TEST(BoundedQueue, ClosingHandsOutWhatIsQueuedThenEndsAndRefusesMore) {
  BoundedQueue<int> queue(4);
  ASSERT_TRUE(queue.push(7));
  queue.close();
  EXPECT_FALSE(queue.push(8));
  EXPECT_EQ(queue.pop(), 7);
  EXPECT_EQ(queue.pop(), std::nullopt);
}

TEST(BoundedQueue, AbandoningReleasesAWaitingSender) {
  BoundedQueue<int> queue(1);
  ASSERT_TRUE(queue.push(1));
  std::thread sender([&] { EXPECT_FALSE(queue.push(2)); });
  queue.abandon();
  sender.join();
  EXPECT_EQ(queue.pop(), std::nullopt);
}

}  // namespace
}  // namespace base
