/*
 * Makes the data folder, opens app.lock there and flocks it without waiting; the open descriptor
 * carries the lock, so InstanceLock keeps it.
 */
#include "main/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "base/data_dir.h"

namespace talvo::main {

void InstanceLock::release() {
  if (fd_ < 0) return;
  (void)::flock(fd_, LOCK_UN);
  ::close(fd_);
  // The negative value makes a second release, such as the destructor's after an explicit one,
  // return at once.
  fd_ = -1;
}

std::expected<InstanceLock, base::Error> acquire_instance_lock() {
  auto dir = base::app_data_dir();
  if (!dir) return std::unexpected(dir.error());
  std::error_code ec;
  std::filesystem::create_directories(*dir, ec);
  if (ec) return std::unexpected(base::Error(ec.message()));
  const std::filesystem::path path = *dir / "app.lock";
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return std::unexpected(base::Error(std::system_category().message(errno)));
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // close may overwrite errno, so the code is kept first for the message.
    const int code = errno;
    ::close(fd);
    return std::unexpected(base::Error("Talvo is already running or its lock is unavailable: " +
                                       std::system_category().message(code)));
  }
  return InstanceLock(fd);
}

}  // namespace talvo::main
