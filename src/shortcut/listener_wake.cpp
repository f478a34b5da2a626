#include "shortcut/listener_wake.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

#include "base/fatal.h"

namespace talvo::shortcut {

ListenerWake::ListenerWake() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (fd_ < 0) base::fatal("could not create the shortcut listener's wake-up");
}

ListenerWake::~ListenerWake() { ::close(fd_); }

void ListenerWake::notify() const {
  const std::uint64_t one = 1;
  // A full counter already wakes the reader; nothing else can fail here.
  [[maybe_unused]] const auto written = ::write(fd_, &one, sizeof one);
}

void ListenerWake::clear() const {
  std::uint64_t count = 0;
  [[maybe_unused]] const auto read = ::read(fd_, &count, sizeof count);
}

}  // namespace talvo::shortcut
