/*
 * Reads a file through POSIX calls into one string, turning a failed open's or read's errno into
 * the system's message.
 */
#include "main/testing/file_bytes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>


namespace talvo::main::testing {
namespace {

std::unexpected<base::Error> os_error(int code) {
  return std::unexpected(base::Error(std::system_category().message(code)));
}

}  // namespace

std::expected<std::string, base::Error> read_whole_file(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return os_error(errno);
  std::string bytes;
  char buffer[65536];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Kept before the close, which may set errno itself.
      const int code = errno;
      ::close(fd);
      return os_error(code);
    }
    // Zero bytes mean the end, so an empty file gives an empty string.
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

}  // namespace talvo::main::testing
