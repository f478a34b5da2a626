#include "kelp/tooling/record/save_png.h"

#include <string_view>
#include <system_error>

#include "base/file_replacement.h"
#include "kelp/pixels/png_encode.h"

namespace kelp::tooling::record {

std::expected<void, std::string> save_png(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height,
                                          std::span<const std::uint8_t> rgba) {
  if (path.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return std::unexpected(path.parent_path().string() + ": " + ec.message());
  }
  const auto png = pixels::encode_png({.width = width, .height = height, .pixels = {rgba.begin(), rgba.end()}});
  if (!png) return std::unexpected(png.error());
  const std::string_view bytes(reinterpret_cast<const char*>(png->data()), png->size());
  if (auto written = base::replace_file(path, bytes); !written) return std::unexpected(written.error().message());
  return {};
}

}  // namespace kelp::tooling::record
