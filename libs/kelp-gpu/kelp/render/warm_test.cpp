/*
 * Tests the parking slot on a clock that the test moves by hand, so that deadlines of minutes pass
 * without waiting. The fixture's advance() moves the clock and then wakes the watcher, which reads
 * the new time. Where a release is expected, wait_released blocks until the watcher thread has
 * done it.
 */
#include "kelp/render/warm.h"

#include <gtest/gtest.h>

#include "kelp/gpu/testing/gpu_test.h"

namespace kelp::render::warm {
namespace {

using namespace std::chrono_literals;

// Time moves only when the test says so; a watcher's wait ends when the slot is woken.
class VirtualClock final : public Clock {
 public:
  Instant now() const override {
    const std::lock_guard lock(mutex_);
    return now_;
  }
  // Ignores the deadline: real time must not end the wait, just a notify.
  void wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, Instant) const override {
    cv.wait(lock);
  }
  void advance(std::chrono::seconds by) {
    const std::lock_guard lock(mutex_);
    now_ += by;
  }

 private:
  mutable std::mutex mutex_;
  Instant now_ = Instant{} + 1000s;
};

class ParkingTest : public ::testing::Test {
 protected:
  const gpu::GpuContext& ctx = gpu::testing::context();
  std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
  // Built from clock, which therefore has to be declared before it.
  ParkingSlot slot{clock};

  std::unique_ptr<Renderer> renderer() { return std::make_unique<Renderer>(ctx, vk::TextureFormat::Rgba8Unorm); }
  void advance(std::chrono::seconds by) {
    // The clock moves first; a watcher woken before that would read the old time and sleep again.
    clock->advance(by);
    slot.wake();
  }
};

TEST_F(ParkingTest, TakenWithinTheDeadlineGivesTheParkedObjectsBack) {
  auto parked = renderer();
  const Renderer* address = parked.get();
  slot.park(ctx, std::move(parked), 300s, 0ns);
  advance(10s);
  auto taken = slot.take();
  ASSERT_TRUE(taken.has_value());
  EXPECT_EQ(taken->renderer.get(), address);
  EXPECT_EQ(taken->context.device, ctx.device);
  EXPECT_FALSE(slot.take().has_value());
}

// Parked at 1000 s, the deadline is 1300 s: at 1299 s the pair is still there, and reaching 1300 s
// exactly is enough to release it.
TEST_F(ParkingTest, TheWatcherReleasesAtTheDeadline) {
  slot.park(ctx, renderer(), 300s, 0ns);
  advance(299s);
  EXPECT_TRUE(slot.parked());
  advance(1s);
  slot.wait_released(1);
  EXPECT_FALSE(slot.take().has_value());
}

// A second park is released at once; the first keeps its own deadline.
TEST_F(ParkingTest, ASecondParkDoesNotReplaceTheFirst) {
  auto first = renderer();
  const Renderer* address = first.get();
  slot.park(ctx, std::move(first), 300s, 0ns);
  advance(200s);
  slot.park(ctx, renderer(), 300s, 0ns);
  // Now 299 s after the first park, one second short of its deadline.
  advance(99s);
  auto taken = slot.take();
  ASSERT_TRUE(taken.has_value());
  EXPECT_EQ(taken->renderer.get(), address);
  slot.park(ctx, std::move(taken->renderer), 300s, 0ns);
  advance(300s);
  // One is the right total: the first park was taken and the second never entered the slot, so
  // neither was counted.
  slot.wait_released(1);
  EXPECT_FALSE(slot.parked());
}

TEST_F(ParkingTest, DiscardReleasesNowAndIsHarmlessWhenEmpty) {
  slot.discard();
  slot.park(ctx, renderer(), 300s, 0ns);
  slot.discard();
  EXPECT_FALSE(slot.take().has_value());
}

}  // namespace
}  // namespace kelp::render::warm
