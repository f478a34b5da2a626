/*
 * Changes one bit at a time and decides from the byte's old value whether to call the waker, which
 * runs synchronously on the calling thread.
 */
#include "kelp/runtime/live/wake_handle.h"

namespace kelp::runtime::live {

void WakeHandle::request() {
  const std::uint8_t old = state_.fetch_or(kRequested);
  if ((old & kRequested) == 0 && (old & kActive) != 0) waker_();
}

bool WakeHandle::set_active(bool on) {
  // Deactivating leaves a held request in place, so the next activation wakes for it.
  if (!on) return (state_.fetch_and(static_cast<std::uint8_t>(~kActive)) & kActive) != 0;
  const std::uint8_t old = state_.fetch_or(kActive);
  if ((old & kActive) == 0 && (old & kRequested) != 0) waker_();
  return (old & kActive) != 0;
}

bool WakeHandle::take_requested() {
  return (state_.fetch_and(static_cast<std::uint8_t>(~kRequested)) & kRequested) != 0;
}

}  // namespace kelp::runtime::live
