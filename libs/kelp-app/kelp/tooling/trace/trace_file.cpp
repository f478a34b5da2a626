/*
 * Collects text in memory and hands it to a POSIX descriptor in larger writes, returning the
 * system's error text when one fails. The descriptor has one owner at a time: a move takes it and
 * leaves -1 behind, which makes the destructor and the move assignment skip flush and close. Bytes
 * reach the file only through flush, run by the owner, by a write that fills the buffer, or on
 * destruction.
 */
#include "kelp/tooling/trace/trace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

namespace kelp::tooling::trace {

std::expected<TraceFile, std::string> TraceFile::create(const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  std::error_code ignored;  // a folder that cannot be made shows in the open's error
  if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return std::unexpected(path + ": " + std::strerror(errno));
  return TraceFile(path, fd);
}

TraceFile::TraceFile(TraceFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)), buffer_(std::move(other.buffer_)) {}

TraceFile& TraceFile::operator=(TraceFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) {
      (void)flush();
      ::close(fd_);
    }
    path_ = std::move(other.path_);
    fd_ = std::exchange(other.fd_, -1);
    buffer_ = std::move(other.buffer_);
  }
  return *this;
}

TraceFile::~TraceFile() {
  if (fd_ < 0) return;
  (void)flush();
  ::close(fd_);
}

std::string TraceFile::failure(int error) const { return path_ + ": " + std::strerror(error); }

std::expected<void, std::string> TraceFile::write(std::string_view bytes) {
  buffer_.append(bytes);
  // Checked after the append, so the buffer can pass the limit: 8000 bytes held plus 500 new make
  // 8500, which go out together.
  if (buffer_.size() >= kBuffer) return flush();
  return {};
}

std::expected<void, std::string> TraceFile::flush() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    // A signal interrupted the call before it wrote anything; done is unchanged, so the same bytes
    // are tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved first, since later calls may change errno.
      const int error = errno;
      buffer_.clear();  // what could not be written is not tried again
      return std::unexpected(failure(error));
    }
    // The system may accept fewer bytes than offered; the loop goes on from there.
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
  return {};
}

}  // namespace kelp::tooling::trace
