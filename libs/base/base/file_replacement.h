#pragma once
// Writing a file whole without ever leaving part of one: the bytes go to a new
// temporary file beside the destination, are flushed to the disk, and only then
// is the temporary renamed over the destination. A reader, or the next start
// after a crash or a full disk, finds the old file or the new one, never a mix.

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <string_view>

#include "base/error.h"

namespace base {

class FileReplacement {
 public:
  // Creates the temporary in the destination's folder with permission bits
  // `mode` (less the umask). Errors carry the operating system's text.
  static std::expected<FileReplacement, Error> begin(std::filesystem::path destination, mode_t mode = 0666);

  FileReplacement(FileReplacement&& other) noexcept;
  FileReplacement& operator=(FileReplacement&& other) noexcept;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  // Without a successful commit the temporary is removed and the destination left alone.
  ~FileReplacement();

  std::expected<void, Error> write(std::string_view bytes);
  // Flushes, closes and renames over the destination (a link there is replaced,
  // not followed); the folder is flushed too so that the rename survives a crash.
  std::expected<void, Error> commit();

  const std::filesystem::path& temporary() const { return temporary_; }

 private:
  FileReplacement(int fd, std::filesystem::path temporary, std::filesystem::path destination);
  void abandon();

  int fd_ = -1;
  std::filesystem::path temporary_;
  std::filesystem::path destination_;
};

// begin, one write and commit.
std::expected<void, Error> replace_file(const std::filesystem::path& destination, std::string_view bytes,
                                        mode_t mode = 0666);

}  // namespace base
