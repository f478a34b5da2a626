/*
 * Encodes tightly packed 8-bit pixels to PNG bytes in memory with libpng's simplified API. Both
 * public functions share one helper and differ only in the pixel format and its bytes per pixel,
 * which must agree.
 */
#include "kelp/pixels/png_encode.h"

#include <png.h>

namespace kelp::pixels {
namespace {

std::expected<std::vector<std::uint8_t>, std::string> encode(std::uint32_t width, std::uint32_t height,
                                                             const std::vector<std::uint8_t>& pixels,
                                                             std::uint32_t format, std::size_t channels) {
  // libpng gets only a pointer and works out from the sides and format how much to read, so the
  // length is checked here: 2x2 pixels take 16 bytes as RGBA, 12 as RGB.
  if (pixels.size() != std::size_t{width} * height * channels)
    return std::unexpected("the image holds " + std::to_string(pixels.size()) + " bytes for " +
                           std::to_string(width) + "x" + std::to_string(height) + " pixels");
  png_image info{};
  info.version = PNG_IMAGE_VERSION;
  info.width = width;
  info.height = height;
  info.format = format;
  // The first call measures, the second writes into a buffer of that size.
  png_alloc_size_t size = 0;
  // With a null buffer libpng only reports the size needed; the row stride of 0 means rows without
  // padding.
  if (png_image_write_to_memory(&info, nullptr, &size, 0, pixels.data(), 0, nullptr) == 0) {
    std::string message = info.message;
    png_image_free(&info);
    return std::unexpected(message);
  }
  std::vector<std::uint8_t> bytes(size);
  if (png_image_write_to_memory(&info, bytes.data(), &size, 0, pixels.data(), 0, nullptr) == 0) {
    std::string message = info.message;
    png_image_free(&info);
    return std::unexpected(message);
  }
  // The second call sets size to the bytes written, so any surplus is cut off.
  bytes.resize(size);
  return bytes;
}

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> encode_png(const RgbaImage& image) {
  return encode(image.width, image.height, image.pixels, PNG_FORMAT_RGBA, 4);
}

std::expected<std::vector<std::uint8_t>, std::string> encode_png_rgb(const RgbImage& image) {
  return encode(image.width, image.height, image.pixels, PNG_FORMAT_RGB, 3);
}

}  // namespace kelp::pixels
