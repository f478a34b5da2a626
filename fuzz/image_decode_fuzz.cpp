// Feeds arbitrary bytes to the PNG and JPEG decoder, whose input comes from
// the clipboard and from files. A picture larger than the side limit must be
// refused from its header; one that decodes has as many pixels as its sides say.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "kelp/pixels/image_decode.h"

namespace {

// Small enough that no accepted picture needs more than a few MB.
constexpr std::uint32_t kSide = 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto decoded = kelp::pixels::decode(std::span<const std::uint8_t>(data, size), kSide);
  if (!decoded) return 0;
  const kelp::pixels::RgbaImage& image = *decoded;
  if (image.width == 0 || image.height == 0 || image.width > kSide || image.height > kSide) std::abort();
  if (image.pixels.size() != std::size_t{image.width} * image.height * 4) std::abort();
  return 0;
}
