#pragma once
// GPU timing of frames that draw native surfaces: a pool of eight timestamp query pairs,
// the slot a measured frame holds until its readback has been noted, and the thread
// "kelp-video-completion" that polls the device so that work-done and buffer-mapped
// callbacks run without the preparing thread ever waiting for the GPU.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "base/channel.h"
#include "kelp/gpu/vk/device.h"
#include "kelp/gpu/vk/resources.h"

namespace kelp::render {

class TimestampPool : public std::enable_shared_from_this<TimestampPool> {
 public:
  explicit TimestampPool(const std::shared_ptr<gpu::vk::Device>& device);
  const std::shared_ptr<gpu::vk::QuerySet>& queries() const { return queries_; }
  std::size_t free_count() const;

  // One pair of queries (i, i + 1); the index returns to the pool when the last holder lets go.
  class Slot {
   public:
    Slot(std::shared_ptr<TimestampPool> pool, std::uint32_t index) : pool_(std::move(pool)), index_(index) {}
    ~Slot();
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    std::uint32_t index() const { return index_; }
    const std::shared_ptr<TimestampPool>& pool() const { return pool_; }

   private:
    std::shared_ptr<TimestampPool> pool_;
    std::uint32_t index_;
  };
  // None when all eight pairs are in use.
  std::shared_ptr<Slot> take();

 private:
  std::shared_ptr<gpu::vk::QuerySet> queries_;  // "video frame timestamps"
  mutable std::mutex mutex_;
  std::vector<std::uint32_t> free_;  // taken from the back
};

// A wake for the completion thread; empty messages.
struct Wake {};

// The completion thread: polls the device after each wake until its work is
// done, so that done-callbacks run without the preparing thread waiting. It
// ends when every sender is gone or the device is lost. Its owner waits for
// it: a thread left running would release the device while the process
// ends, after the driver's own state is gone.
class CompletionThread {
 public:
  explicit CompletionThread(std::shared_ptr<gpu::vk::Device> device);
  ~CompletionThread();
  CompletionThread(const CompletionThread&) = delete;
  CompletionThread& operator=(const CompletionThread&) = delete;

  const base::Sender<Wake>& sender() const { return *sender_; }

 private:
  std::optional<base::Sender<Wake>> sender_;
  std::thread thread_;
};

// Two u64 tick counts (begin, end) to GPU seconds; none when end is 0 or before begin.
std::optional<std::pair<double, double>> gpu_times(std::uint64_t begin, std::uint64_t end, double seconds_per_tick);

}  // namespace kelp::render
