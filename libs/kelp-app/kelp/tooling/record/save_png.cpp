/*
 * Encodes the frame to PNG in memory before the file is opened, so pixels the encoder refuses
 * leave an existing file as it was. Missing folders are made before either step, and each failure
 * returns at once with its text.
 */
#include "kelp/tooling/record/save_png.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>

#include "base/write_all.h"
#include "kelp/pixels/png_encode.h"

namespace kelp::tooling::record {
namespace {

// The bytes written into the file at `path`; a failed write or close is the
// system's text (a full disk shows at either).
std::expected<void, std::string> write_in_place(const std::filesystem::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return std::unexpected(std::strerror(errno));
  const int written = base::write_all(fd, bytes);
  // An interrupted close counts as closed, since Linux has released the descriptor by then. The
  // descriptor is closed even after a failed write, whose error is the one reported if both fail.
  const int closed = ::close(fd) == 0 || errno == EINTR ? 0 : errno;
  if (written != 0) return std::unexpected(std::strerror(written));
  if (closed != 0) return std::unexpected(std::strerror(closed));
  return {};
}

}  // namespace

std::expected<void, std::string> save_png(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height,
                                          std::span<const std::uint8_t> rgba) {
  // A bare name such as "a.png" has no parent and needs no folder.
  if (path.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return std::unexpected(path.parent_path().string() + ": " + ec.message());
  }
  const auto png = pixels::encode_png({.width = width, .height = height, .pixels = {rgba.begin(), rgba.end()}});
  if (!png) return std::unexpected(png.error());
  return write_in_place(path, std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
}

}  // namespace kelp::tooling::record
