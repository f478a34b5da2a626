#include "kelp/runtime/clipboard_content.h"

#include <algorithm>
#include <array>

#include "kelp/el/wipe.h"

namespace kelp::runtime {
namespace {

// The most pixels a clipboard picture may have.
constexpr std::uint64_t kMostPixels = std::uint64_t{64} << 20;

constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

std::uint32_t big_endian_at(const std::vector<std::uint8_t>& b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
         std::uint32_t{b[at + 3]};
}

bool has_png_header(const std::vector<std::uint8_t>& b) {
  if (b.size() < 24 || b.size() > ClipboardImage::kMaxBytes) return false;
  if (!std::equal(kPngSignature.begin(), kPngSignature.end(), b.begin())) return false;
  return b[12] == 'I' && b[13] == 'H' && b[14] == 'D' && b[15] == 'R';
}

}  // namespace

std::optional<ClipboardImage> ClipboardImage::from_png(std::vector<std::uint8_t> bytes) {
  if (!has_png_header(bytes)) return std::nullopt;
  const std::uint32_t width = big_endian_at(bytes, 16);
  const std::uint32_t height = big_endian_at(bytes, 20);
  if (width == 0 || height == 0 || std::uint64_t{width} * height > kMostPixels) return std::nullopt;
  return ClipboardImage{.png = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)),
                        .width = width,
                        .height = height};
}

namespace {

// The new text goes in once the old one is zero-filled and released.
void replace_secret(std::optional<std::string>& slot, std::string next) {
  if (slot) {
    el::wipe(*slot);
    slot.reset();
  }
  slot = std::move(next);
}

}  // namespace

ClipboardContent& ClipboardContent::with_files(std::vector<std::string> paths) {
  for (std::string& p : paths) files.push_back(std::move(p));
  return *this;
}

ClipboardContent& ClipboardContent::with_html(std::string next) {
  replace_secret(html, std::move(next));
  return *this;
}

ClipboardContent& ClipboardContent::with_rtf(std::string_view next) {
  replace_secret(rtf, std::string(next));
  return *this;
}

std::optional<ClipboardContent> ClipboardContent::without_image_and_files() const {
  const bool empty = text.empty() && !html && !rtf && !image && files.empty();
  ClipboardContent out = *this;
  out.image.reset();
  out.files.clear();
  if (empty || !out.text.empty() || out.html || out.rtf) return out;
  return std::nullopt;
}

void replace_content(std::optional<ClipboardContent>& slot, ClipboardContent next) {
  slot.reset();
  slot.emplace(std::move(next));
}

ClipboardContent::~ClipboardContent() {
  el::wipe(text);
  if (html) el::wipe(*html);
  if (rtf) el::wipe(*rtf);
}

}  // namespace kelp::runtime
