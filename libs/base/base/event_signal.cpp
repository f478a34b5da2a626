#include "base/event_signal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

#include "base/fatal.h"

namespace base {

EventSignal::EventSignal(const char* failure) : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (!fd_.open()) fatal(failure);
}

void EventSignal::signal() const {
  const std::uint64_t one = 1;
  // A full counter (never in practice) already wakes the sleeper.
  [[maybe_unused]] const ssize_t n = ::write(fd_.get(), &one, sizeof one);
}

bool EventSignal::consume() const {
  std::uint64_t count = 0;
  return ::read(fd_.get(), &count, sizeof count) == static_cast<ssize_t>(sizeof count) && count > 0;
}

}  // namespace base
