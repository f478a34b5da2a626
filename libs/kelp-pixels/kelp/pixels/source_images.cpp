#include "kelp/pixels/source_images.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <optional>

#include "base/file_uri.h"
#include "kelp/pixels/image_decode.h"
#include "kelp/pixels/image_atlas.h"

namespace kelp::pixels {
namespace {

// A scheme is letters, digits, "+", "-" or "." after a first letter, ended by ":".
std::optional<std::string_view> scheme_of(std::string_view source) {
  const std::size_t colon = source.find(':');
  if (colon == std::string_view::npos || colon < 2) return std::nullopt;  // "C:" is no scheme either
  const auto ok = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
           c == '.';
  };
  for (std::size_t i = 0; i < colon; ++i) {
    if (!ok(source[i]) || (i == 0 && !std::isalpha(static_cast<unsigned char>(source[i])))) return std::nullopt;
  }
  return source.substr(0, colon);
}

std::optional<std::vector<std::uint8_t>> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace

std::optional<std::string> source_path(std::string_view source) {
  if (source.empty()) return std::nullopt;
  const std::optional<std::string_view> scheme = scheme_of(source);
  if (!scheme) return std::string(source);
  return base::path_of_file_uri(source);  // none for any other scheme
}

std::expected<Pixels, std::string> decode_picture(std::span<const std::uint8_t> bytes) {
  auto decoded = pixels::decode(bytes, largest_image);
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  Pixels picture;
  picture.set(decoded->width, decoded->height, std::move(decoded->pixels));
  return picture;
}

std::shared_ptr<const Pixels> SourceImages::load(std::string_view source) {
  auto it = loaded_.find(std::string(source));
  if (it != loaded_.end()) {
    it->second.used = true;
    return it->second.picture;
  }
  std::shared_ptr<const Pixels> picture;
  if (const std::optional<std::string> path = source_path(source)) {
    if (const auto bytes = read_file(*path)) {
      if (auto decoded = decode_picture(*bytes)) picture = std::make_shared<const Pixels>(std::move(*decoded));
    }
  }
  loaded_.emplace(std::string(source), Loaded{.picture = picture, .used = true});
  return picture;
}

void SourceImages::end_frame() {
  std::erase_if(loaded_, [](const auto& kv) { return !kv.second.used; });
  for (auto& [source, entry] : loaded_) entry.used = false;
}

}  // namespace kelp::pixels
