/*
 * Hands out pairs of GPU timestamp queries, turns their ticks into seconds and polls the device
 * from a thread of its own. A slot from take() keeps the pool alive and gives its index back under
 * the pool's mutex when destroyed. The completion thread blocks on a one-place channel and, once
 * woken, polls until the device is idle or lost.
 */
#include "kelp/render/surface_timing.h"

#include <pthread.h>
#include <time.h>

#include <cerrno>
#include <system_error>
#include <thread>

#include "base/fatal.h"
#include "base/thread_name.h"

namespace kelp::render {

// Each free entry is the even first query of a pair, so 14 stands for queries 14 and 15.
TimestampPool::TimestampPool(const std::shared_ptr<gpu::vk::Device>& device)
    : queries_(std::make_shared<gpu::vk::QuerySet>(device, "video frame timestamps", 16)),
      free_{0, 2, 4, 6, 8, 10, 12, 14} {}

std::size_t TimestampPool::free_count() const {
  const std::lock_guard lock(mutex_);
  return free_.size();
}

std::shared_ptr<TimestampPool::Slot> TimestampPool::take() {
  const std::lock_guard lock(mutex_);
  if (free_.empty()) return nullptr;
  const std::uint32_t index = free_.back();
  free_.pop_back();
  return std::make_shared<Slot>(shared_from_this(), index);
}

// The guard is gone before pool_ is released, so the mutex outlives its lock even when this slot
// held the last reference to the pool.
TimestampPool::Slot::~Slot() {
  const std::lock_guard lock(pool_->mutex_);
  pool_->free_.push_back(index_);
}

namespace {

void sleep_one_millisecond() {
  // An interrupted nanosleep writes the remaining time back into left, so the retry sleeps just
  // the rest.
  timespec left{0, 1000000};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace

CompletionThread::CompletionThread(std::shared_ptr<gpu::vk::Device> device) {
  auto [sender, receiver] = base::bounded_channel<Wake>(1);
  sender_.emplace(std::move(sender));
  try {
    thread_ = std::thread([receiver = std::move(receiver), device = std::move(device)]() mutable {
      base::name_this_thread("kelp-video-completion");
      while (receiver.recv()) {
        while (true) {
          device->poll(false);
          // A lost device may never become idle, so this test comes before the idle one and ends
          // the thread.
          if (device->lost()) return;
          if (device->idle()) break;
          sleep_one_millisecond();
        }
      }
    });
  } catch (const std::system_error&) {
    base::fatal("video completion thread");
  }
}

CompletionThread::~CompletionThread() {
  // Pending done-callbacks hold senders too; the thread runs them before its
  // device goes idle, so once ours is gone it ends.
  sender_.reset();
  if (thread_.joinable()) thread_.join();
}

std::optional<std::pair<double, double>> gpu_times(std::uint64_t begin, std::uint64_t end, double seconds_per_tick) {
  // Equal ticks pass and give a span of zero length.
  if (end == 0 || begin > end) return std::nullopt;
  return std::pair{static_cast<double>(begin) * seconds_per_tick, static_cast<double>(end) * seconds_per_tick};
}

}  // namespace kelp::render
