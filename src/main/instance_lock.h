#pragma once
// The single-instance lock: an exclusive flock on app.lock in the data folder,
// held by the windowed application from its start until its run loop ended.

#include <expected>

#include "base/error.h"

namespace talvo::main {

// Owns the locked descriptor; release() (or destruction) unlocks and closes it.
class InstanceLock {
 public:
  explicit InstanceLock(int fd) : fd_(fd) {}
  InstanceLock(InstanceLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  InstanceLock& operator=(InstanceLock&&) = delete;
  InstanceLock(const InstanceLock&) = delete;
  ~InstanceLock() { release(); }

  // Unlocks (a failure is ignored), then closes the descriptor.
  void release();
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Creates the data folder when missing, opens app.lock and locks it without waiting.
std::expected<InstanceLock, base::Error> acquire_instance_lock();

}  // namespace talvo::main
