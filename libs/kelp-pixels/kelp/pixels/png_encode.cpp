#include "kelp/pixels/png_encode.h"

#include <png.h>

namespace kelp::pixels {

std::expected<std::vector<std::uint8_t>, std::string> encode_png(const RgbaImage& image) {
  if (image.pixels.size() != std::size_t{image.width} * image.height * 4)
    return std::unexpected("the image holds " + std::to_string(image.pixels.size()) + " bytes for " +
                           std::to_string(image.width) + "x" + std::to_string(image.height) + " pixels");
  png_image info{};
  info.version = PNG_IMAGE_VERSION;
  info.width = image.width;
  info.height = image.height;
  info.format = PNG_FORMAT_RGBA;
  // The first call measures, the second writes into a buffer of that size.
  png_alloc_size_t size = 0;
  if (png_image_write_to_memory(&info, nullptr, &size, 0, image.pixels.data(), 0, nullptr) == 0) {
    std::string message = info.message;
    png_image_free(&info);
    return std::unexpected(message);
  }
  std::vector<std::uint8_t> bytes(size);
  if (png_image_write_to_memory(&info, bytes.data(), &size, 0, image.pixels.data(), 0, nullptr) == 0) {
    std::string message = info.message;
    png_image_free(&info);
    return std::unexpected(message);
  }
  bytes.resize(size);
  return bytes;
}

}  // namespace kelp::pixels
