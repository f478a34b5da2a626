#include "main/controller/app_handle.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>

#include "base/fatal.h"

namespace talvo::main::controller {

AppHandle::AppHandle() : wake_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (wake_fd_ < 0) base::fatal("failed to create the main loop's eventfd");
}

AppHandle::~AppHandle() { ::close(wake_fd_); }

void AppHandle::post(AppMessage message) {
  {
    std::lock_guard lock(mutex_);
    inbox_.push_back(std::move(message));
  }
  wake();
}

void AppHandle::wake() const {
  const std::uint64_t one = 1;
  // A full counter (never in practice) already means "wake".
  (void)!::write(wake_fd_, &one, sizeof one);
}

void AppHandle::request_quit() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake();
}

bool AppHandle::quit_requested() const {
  std::lock_guard lock(mutex_);
  return quit_;
}

void AppHandle::wait(std::optional<Instant> until) const {
  pollfd fd{wake_fd_, POLLIN, 0};
  for (;;) {
    int timeout = -1;
    if (until) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - MonoClock::now());
      timeout = static_cast<int>(std::max<std::int64_t>(0, left.count()));
    }
    const int ready = ::poll(&fd, 1, timeout);
    if (ready > 0) {
      std::uint64_t count = 0;
      (void)!::read(wake_fd_, &count, sizeof count);
      return;
    }
    // Interrupted by a signal: the handler wrote to the eventfd when it matters.
    if (ready < 0 && errno == EINTR) continue;
    return;
  }
}

std::vector<AppMessage> AppHandle::take_messages() {
  std::lock_guard lock(mutex_);
  std::vector<AppMessage> out(std::make_move_iterator(inbox_.begin()), std::make_move_iterator(inbox_.end()));
  inbox_.clear();
  return out;
}

}  // namespace talvo::main::controller
