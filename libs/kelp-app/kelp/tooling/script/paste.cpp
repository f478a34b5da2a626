#include "kelp/tooling/script/paste.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "kelp/tooling/script/members.h"

namespace kelp::tooling::script {
namespace {

constexpr std::array<std::uint8_t, 16> kPngStart{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                                 0,    0,   0,   13,  'I',  'H',  'D',  'R'};
constexpr std::uint64_t kMaxImagePixels = 67'108'864;

std::uint32_t big_endian_u32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// The whole file, or the system's error text. The size is checked before the
// read so that a huge file is never held.
std::expected<std::vector<std::uint8_t>, std::string> read_png_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(std::string(std::strerror(errno)));
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) return std::unexpected(std::string(std::strerror(errno)));
  if (static_cast<std::uint64_t>(size) > kMaxImageBytes) return std::vector<std::uint8_t>{};
  in.seekg(0);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return std::unexpected(std::string(std::strerror(errno)));
  return bytes;
}

std::optional<std::string> optional_text(const json::Value& element, std::string_view name) {
  const std::string* t = text(element, name);
  return t ? std::optional(*t) : std::nullopt;
}

}  // namespace

std::optional<PasteImage> png_image(std::vector<std::uint8_t> bytes) {
  if (bytes.size() < 24 || bytes.size() > kMaxImageBytes) return std::nullopt;
  if (!std::equal(kPngStart.begin(), kPngStart.end(), bytes.begin())) return std::nullopt;
  const std::uint32_t width = big_endian_u32(bytes, 16), height = big_endian_u32(bytes, 20);
  if (width == 0 || height == 0 || std::uint64_t{width} * height > kMaxImagePixels) return std::nullopt;
  return PasteImage{.png = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)),
                    .width = width,
                    .height = height};
}

std::expected<PastePayload, std::string> parse_paste(const json::Value& element) {
  PastePayload payload{.text = optional_text(element, "text").value_or(""),
                       .html = optional_text(element, "html"),
                       .rtf = optional_text(element, "rtf")};
  if (const std::string* path = text(element, "png")) {
    auto bytes = read_png_file(*path);
    if (!bytes) return std::unexpected("paste png " + *path + ": " + bytes.error());
    payload.image = png_image(std::move(*bytes));
    if (!payload.image) return std::unexpected("paste png " + *path + ": not a PNG, or over clipboard::MAX_IMAGE_BYTES");
  }
  return payload;
}

}  // namespace kelp::tooling::script
