#pragma once
// A runtime's wake record, shared with every thread that writes a live value
// the runtime reads. Writers mark it requested; the frame takes the request.
// The waker is called on each rising edge of "requested while active": when a
// write finds the request clear while the window is active, or when the window
// becomes active with a request held. Both bits live in one atomic byte, so of
// a write and an activation that race, exactly one sees the edge and wakes:
// however many cells change, a window is woken once per taken request.

#include <atomic>
#include <cstdint>
#include <functional>

namespace kelp::runtime::live {

class WakeHandle {
 public:
  using Waker = std::function<void()>;

  // A handle that calls `waker` (which must be safe to call from any thread),
  // with no request held, active.
  explicit WakeHandle(Waker waker) : waker_(std::move(waker)) {}
  WakeHandle(const WakeHandle&) = delete;
  WakeHandle& operator=(const WakeHandle&) = delete;

  // A live value changed (any thread).
  void request();
  // Sets the active bit and returns its old value (UI thread).
  bool set_active(bool on);
  // Takes the request: true when one was held (UI thread).
  bool take_requested();

  bool requested() const { return (state_.load() & kRequested) != 0; }
  bool active() const { return (state_.load() & kActive) != 0; }

 private:
  static constexpr std::uint8_t kRequested = 1;
  static constexpr std::uint8_t kActive = 2;

  const Waker waker_;
  std::atomic<std::uint8_t> state_{kActive};
};

}  // namespace kelp::runtime::live
