#pragma once
// Test helper: a full disk for one scope. Regular files written by this process
// and the programs it starts cannot grow past `bytes` (writes fail with EFBIG
// instead of raising SIGXFSZ); the limit and the signal are restored afterwards.
// Root is bound by it too, unlike by permission bits.

#include <sys/resource.h>

#include <csignal>
#include <stdexcept>

namespace base::testing {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    if (::getrlimit(RLIMIT_FSIZE, &old_) != 0) throw std::runtime_error("FileSizeLimit: getrlimit");
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, old_.rlim_max};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("FileSizeLimit: setrlimit");
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*old_handler_)(int) = SIG_DFL;
};

}  // namespace base::testing
