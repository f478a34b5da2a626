#pragma once
// The host's side of a window's wake handle for tests of pictures decoded off the frame's
// thread: the waker counts the wakes (which come on the decoding threads), and the window
// is framed after each wake, as a host frames it, until its pictures have their answers.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "kelp/runtime/paint/paint_service.h"
#include "kelp/runtime/runtime.h"

namespace kelp::runtime::paint::testing {

class HostWakes {
 public:
  // Installs the waker on `rt`, as a window host does.
  explicit HostWakes(runtime::Runtime& rt) {
    rt.set_waker([s = state_] {
      {
        const std::lock_guard lock(s->mutex);
        ++s->wakes;
      }
      s->woken.notify_all();
    });
  }

  std::uint64_t wakes() const {
    const std::lock_guard lock(state_->mutex);
    return state_->wakes;
  }
  // True when a wake past the first `seen` came before `deadline`.
  bool wait_past(std::uint64_t seen, std::chrono::steady_clock::time_point deadline) const {
    std::unique_lock lock(state_->mutex);
    return state_->woken.wait_until(lock, deadline, [&] { return state_->wakes > seen; });
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable woken;
    std::uint64_t wakes = 0;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Waits for the wake handle of `rt` to hold a request, then frames it once: false when no
// request came within `limit`.
inline bool frame_after_wake(runtime::Runtime& rt, const HostWakes& host,
                             std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!rt.wake_handle->requested()) {
    const std::uint64_t seen = host.wakes();
    if (rt.wake_handle->requested()) break;
    if (!host.wait_past(seen, deadline)) return false;
  }
  rt.frame(0.0, 0.0);
  return true;
}

// Frames `rt` whenever its wake handle holds a request, as its host does, until every
// picture its paint asked for has its answer (and every reduced copy it asked for is
// made): the number of frames that took, or none
// when the wakes stopped before (within `limit`).
inline std::optional<int> frame_until_pictures(runtime::Runtime& rt, PaintRoad& road, const HostWakes& host,
                                               std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int frames = 0;
  for (;;) {
    const pixels::SourceImages& sources = road.images().sources();
    if (sources.waiting() == 0 && sources.reducing() == 0) return frames;
    if (rt.wake_handle->requested()) {
      rt.frame(0.0, 0.0);
      ++frames;
      continue;
    }
    const std::uint64_t seen = host.wakes();
    // A request is held before its waker counts it: one held now is framed at once.
    if (rt.wake_handle->requested()) continue;
    if (!host.wait_past(seen, deadline)) return std::nullopt;
  }
}

}  // namespace kelp::runtime::paint::testing
