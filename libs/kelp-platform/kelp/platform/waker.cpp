#include "kelp/platform/waker.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

#include "base/fatal.h"

namespace kelp::platform {

WakeSignal::WakeSignal() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (!fd_.open()) base::fatal("kelp: could not create the event loop's wake descriptor");
}

void WakeSignal::signal() {
  const std::uint64_t one = 1;
  // A full counter (never in practice) already wakes the loop.
  [[maybe_unused]] const ssize_t n = ::write(fd_.get(), &one, sizeof one);
}

bool WakeSignal::consume() {
  std::uint64_t count = 0;
  return ::read(fd_.get(), &count, sizeof count) == static_cast<ssize_t>(sizeof count) && count > 0;
}

bool Waker::wake() const {
  const auto signal = signal_.lock();
  if (!signal) return false;
  signal->signal();
  return true;
}

}  // namespace kelp::platform
