// A loop proxy for tests that lets them wait for the wake events a window
// receives from another thread (the clipboard worker's answers, for one).
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "kelp/windows/handle.h"

namespace kelp::windows::testing {

class WaitingProxy final : public LoopProxy {
 public:
  bool send(WakeEvent event) override {
    const std::lock_guard lock(mutex_);
    kinds_.push_back(event.kind);
    changed_.notify_all();
    return true;
  }
  // Blocks until `count` wake events have arrived in all.
  void wait_for(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return kinds_.size() >= count; });
  }
  // The same with a bound, for a wait that a fault would make endless: false
  // when the events have not all arrived within `bound`.
  bool wait_for_within(std::size_t count, std::chrono::nanoseconds bound) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, bound, [&] { return kinds_.size() >= count; });
  }
  std::vector<WakeKind> kinds() {
    const std::lock_guard lock(mutex_);
    return kinds_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<WakeKind> kinds_;
};

}  // namespace kelp::windows::testing
