#pragma once
// A file written through an 8192-byte buffer whose write and flush failures
// are reported, as the file's path, ": " and the system's error text, rather
// than dropped: a trace that could not be written whole must not pass for one.

#include <expected>
#include <string>
#include <string_view>

namespace kelp::tooling::trace {

class TraceFile {
 public:
  static constexpr std::size_t kBuffer = 8192;

  // Creates or truncates the file (0666 before the umask), creating its
  // missing parent folders first.
  static std::expected<TraceFile, std::string> create(const std::string& path);

  TraceFile(TraceFile&& other) noexcept;
  TraceFile& operator=(TraceFile&& other) noexcept;
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;
  // Flushes what is left; an error there is lost, so owners flush first.
  ~TraceFile();

  std::expected<void, std::string> write(std::string_view bytes);
  std::expected<void, std::string> flush();
  const std::string& path() const { return path_; }

 private:
  TraceFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  std::string failure(int error) const;

  std::string path_;
  int fd_ = -1;
  std::string buffer_;
};

}  // namespace kelp::tooling::trace
