#pragma once
// Waiting for the answers of image sources as a window's host waits for its waker: the
// sources' waker rings a bell the test waits on, and every ring is followed by taking
// the answers, as the frame it wakes would.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "kelp/pixels/source_images.h"

namespace kelp::pixels::testing {

// Installs its own waker on `sources`: true when every source loaded had its answer
// taken within `limit`.
inline bool take_all_answers(SourceImages& sources, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  struct Bell {
    std::mutex mutex;
    std::condition_variable rung;
    std::uint64_t rings = 0;
  };
  const auto bell = std::make_shared<Bell>();
  sources.wake_with([bell] {
    {
      const std::lock_guard lock(bell->mutex);
      ++bell->rings;
    }
    bell->rung.notify_all();
  });
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    std::uint64_t seen = 0;
    {
      const std::lock_guard lock(bell->mutex);
      seen = bell->rings;
    }
    sources.take_answers();
    if (sources.waiting() == 0) return true;
    std::unique_lock lock(bell->mutex);
    if (!bell->rung.wait_until(lock, deadline, [&] { return bell->rings != seen; })) return false;
  }
}

}  // namespace kelp::pixels::testing
