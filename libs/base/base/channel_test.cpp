/*
 * Exercises the channel through its public ends: order and closing across threads, the receiver's
 * wake, refusal when full, and what each end sees once the other is gone. Ends are dropped by
 * moving them into a local of a nested block, whose destructor releases them there. Where threads
 * are used they are joined before the test ends.
 */
#include "base/channel.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace base {
namespace {

TEST(Channel, DeliversInOrderAcrossThreadsAndClosesWithTheLastSender) {
  auto [tx, rx] = channel<int>();
  std::vector<std::thread> producers;
  for (int p = 0; p < 4; ++p) {
    // Each thread's closure owns a copy of the sender, so the channel stays open until the last
    // producer's closure is destroyed. The test's own sender is dropped after this loop, or the
    // receiving loop below would wait forever.
    producers.emplace_back([tx, p] {
      for (int i = 0; i < 100; ++i) ASSERT_TRUE(tx.send(p * 1000 + i));
    });
  }
  { auto drop = std::move(tx); }
  // Starts at -1 so that a producer's first value, 0, already counts as an increase.
  std::vector<int> last(4, -1);
  int count = 0;
  while (auto v = rx.recv()) {
    // Undoes p * 1000 + i: 2057 is value 57 of producer 2.
    const int p = *v / 1000, i = *v % 1000;
    EXPECT_GT(i, last[p]) << "one producer's values arrive in order";
    last[p] = i;
    ++count;
  }
  for (auto& t : producers) t.join();
  EXPECT_EQ(count, 400);
  EXPECT_EQ(rx.try_recv().error(), RecvError::closed);
}

TEST(Channel, TheReceiversWakeRunsAfterEachValueIsQueuedAndNotForARefusedOne) {
  auto [tx, rx] = bounded_channel<int>(1);
  std::vector<std::expected<int, RecvError>> seen;
  // The wake takes the channel's lock again through try_recv, which works because send runs it
  // after releasing that lock.
  rx.on_send([&rx = rx, &seen] { seen.push_back(rx.try_recv()); });
  EXPECT_TRUE(tx.send(7));
  std::thread([&tx = tx] { EXPECT_TRUE(tx.send(8)); }).join();
  ASSERT_EQ(seen.size(), 2u) << "one wake per value, also from another thread";
  EXPECT_EQ(seen[0], 7) << "the value is there when the wake runs";
  EXPECT_EQ(seen[1], 8);

  // Accepted although the capacity is 1, since the wake has already taken 7 and 8 out.
  EXPECT_TRUE(tx.send(9));
  EXPECT_EQ(seen.size(), 3u);
  // This wake leaves the value queued, so 10 fills the channel and 11 is refused.
  rx.on_send([&seen] { seen.push_back(std::unexpected(RecvError::empty)); });
  EXPECT_TRUE(tx.send(10));
  EXPECT_FALSE(tx.send(11)) << "full";
  EXPECT_EQ(seen.size(), 4u) << "a refused value wakes nobody";
}

TEST(Channel, SendFailsOnceTheReceiverIsGone) {
  auto [tx, rx] = channel<std::string>();
  EXPECT_TRUE(tx.send("a"));
  { auto drop = std::move(rx); }
  EXPECT_FALSE(tx.send("b"));
}

TEST(Channel, AssigningOverAReceiverClosesItsChannel) {
  auto [old_tx, old_rx] = channel<int>();
  auto [new_tx, new_rx] = channel<int>();
  // The assignment releases the old channel's state before taking over the new one.
  old_rx = std::move(new_rx);
  EXPECT_FALSE(old_tx.send(1)) << "nobody can receive on the replaced channel";
  EXPECT_TRUE(new_tx.send(2));
  EXPECT_EQ(old_rx.try_recv().value(), 2);
}

TEST(Channel, TryAndTimedReceiveTellEmptyFromClosed) {
  auto [tx, rx] = channel<int>();
  EXPECT_EQ(rx.try_recv().error(), RecvError::empty);
  // The sender is still alive, so the wait runs out as a timeout and not as closed.
  EXPECT_EQ(rx.recv_for(std::chrono::milliseconds(5)).error(), RecvError::timeout);
  tx.send(7);
  EXPECT_EQ(rx.recv_for(std::chrono::milliseconds(5)).value(), 7);
}

TEST(Channel, ABoundedChannelRefusesValuesWhileFullWithoutWaiting) {
  auto [tx, rx] = bounded_channel<int>(2);
  EXPECT_TRUE(tx.send(1));
  EXPECT_TRUE(tx.send(2));
  EXPECT_FALSE(tx.send(3)) << "full: refused, not queued";
  EXPECT_EQ(rx.try_recv(), 1);
  EXPECT_TRUE(tx.send(4));
  EXPECT_FALSE(tx.send(5));
  EXPECT_EQ(rx.try_recv(), 2);
  EXPECT_EQ(rx.try_recv(), 4);
  EXPECT_EQ(rx.try_recv(), std::unexpected(RecvError::empty));
}

}  // namespace
}  // namespace base
