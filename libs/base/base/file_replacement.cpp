/*
 * Takes a replacement through begin, any number of writes and one commit, with fd_ as the state:
 * from zero up, the object owns an open descriptor and the temporary file, and -1 means nothing is
 * left to clean up. A failed write or commit removes the temporary and ends the object's use, so
 * later calls get EBADF. replace_file runs the whole sequence for callers that hold all the bytes
 * at once.
 */
#include "base/file_replacement.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

#include "base/write_all.h"

namespace base {
namespace {

Error os_error(int code) { return Error(std::system_category().message(code)); }

// A name of its own for each temporary: two writers of one destination, or a
// user's file that happens to carry a similar name, are never touched.
std::filesystem::path temporary_name(const std::filesystem::path& destination) {
  static std::atomic<unsigned> counter{0};
  std::filesystem::path name = destination;
  // The process id sets processes apart and the counter sets calls within one apart: process 42
  // replacing "out" first tries "out.tmp-42-0".
  name += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
  return name;
}

void sync_folder(const std::filesystem::path& destination) {
  // A bare name such as "out" has no parent path, so the current folder is the one to sync.
  const std::filesystem::path folder = destination.has_parent_path() ? destination.parent_path() : ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // the rename is done; only its durability is less certain
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

FileReplacement::FileReplacement(int fd, std::filesystem::path temporary, std::filesystem::path destination)
    : fd_(fd), temporary_(std::move(temporary)), destination_(std::move(destination)) {}

// Leaving -1 behind keeps the other object's destructor from closing this descriptor or unlinking
// the temporary.
FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      temporary_(std::move(other.temporary_)),
      destination_(std::move(other.destination_)) {}

FileReplacement& FileReplacement::operator=(FileReplacement&& other) noexcept {
  if (this != &other) {
    // What this object held goes first, otherwise its descriptor and temporary file would leak.
    abandon();
    fd_ = std::exchange(other.fd_, -1);
    temporary_ = std::move(other.temporary_);
    destination_ = std::move(other.destination_);
  }
  return *this;
}

FileReplacement::~FileReplacement() { abandon(); }

void FileReplacement::abandon() {
  if (fd_ < 0) return;
  ::close(fd_);
  ::unlink(temporary_.c_str());
  fd_ = -1;
}

std::expected<FileReplacement, Error> FileReplacement::begin(std::filesystem::path destination, mode_t mode) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path temporary = temporary_name(destination);
    // O_EXCL turns a name already taken into EEXIST, and the next attempt draws a new counter
    // value; another error ends the loop at once.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd >= 0) return FileReplacement(fd, std::move(temporary), std::move(destination));
    if (errno != EEXIST) return std::unexpected(os_error(errno));
  }
  return std::unexpected(os_error(EEXIST));
}

std::expected<void, Error> FileReplacement::write(std::string_view bytes) {
  if (fd_ < 0) return std::unexpected(os_error(EBADF));
  if (const int code = write_all(fd_, bytes); code != 0) {
    abandon();
    return std::unexpected(os_error(code));
  }
  return {};
}

std::expected<void, Error> FileReplacement::commit() {
  if (fd_ < 0) return std::unexpected(os_error(EBADF));
  if (::fsync(fd_) != 0) {
    // Saved first, because the close and unlink in abandon() may overwrite errno.
    const int code = errno;
    abandon();
    return std::unexpected(os_error(code));
  }
  // Given up before the close: Linux releases the descriptor even when close reports an error, and
  // closing it again could hit one that another thread has just opened.
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) {
    const int code = errno;
    ::unlink(temporary_.c_str());
    return std::unexpected(os_error(code));
  }
  if (::rename(temporary_.c_str(), destination_.c_str()) != 0) {
    const int code = errno;
    ::unlink(temporary_.c_str());
    return std::unexpected(os_error(code));
  }
  sync_folder(destination_);
  return {};
}

std::expected<void, Error> replace_file(const std::filesystem::path& destination, std::string_view bytes,
                                        mode_t mode) {
  auto file = FileReplacement::begin(destination, mode);
  if (!file) return std::unexpected(file.error());
  if (auto written = file->write(bytes); !written) return written;
  return file->commit();
}

}  // namespace base
