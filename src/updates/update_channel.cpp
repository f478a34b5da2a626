#include "updates/update_channel.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string_view>

namespace talvo::updates {
namespace {

constexpr const char* kFileName = "update-channel";

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::optional<std::string> feed_channel_name(UpdateChannel channel) {
  switch (channel) {
    case UpdateChannel::stable:
      return "linux-stable";
    case UpdateChannel::nightly:
      return "linux-nightly";
    case UpdateChannel::unavailable:
      break;
  }
  return std::nullopt;
}

std::optional<UpdateChannel> read_channel_choice(const std::filesystem::path& data_dir) {
  std::ifstream in(data_dir / kFileName, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text(64, '\0');  // the two words are short; more is no choice
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  std::string_view word = text;
  while (!word.empty() && is_space(word.front())) word.remove_prefix(1);
  while (!word.empty() && is_space(word.back())) word.remove_suffix(1);
  if (word == "stable") return UpdateChannel::stable;
  if (word == "nightly") return UpdateChannel::nightly;
  return std::nullopt;
}

std::expected<void, base::Error> write_channel_choice(const std::filesystem::path& data_dir, UpdateChannel channel) {
  const char* word = channel == UpdateChannel::nightly ? "nightly" : "stable";
  std::error_code ec;
  std::filesystem::create_directories(data_dir, ec);
  if (ec) return std::unexpected(base::Error("could not create " + data_dir.string() + ": " + ec.message()));
  const auto path = data_dir / kFileName;
  const std::string tmp = path.string() + ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return std::unexpected(base::Error("could not create " + tmp + ": " + std::strerror(errno)));
  const std::size_t size = std::strlen(word);
  const bool written = ::write(fd, word, size) == static_cast<ssize_t>(size) && ::fsync(fd) == 0;
  const int saved = errno;
  if (::close(fd) != 0 || !written) {
    ::unlink(tmp.c_str());
    return std::unexpected(base::Error("could not write " + tmp + ": " + std::strerror(written ? errno : saved)));
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    const int e = errno;
    ::unlink(tmp.c_str());
    return std::unexpected(base::Error("could not replace " + path.string() + ": " + std::strerror(e)));
  }
  return {};
}

}  // namespace talvo::updates
