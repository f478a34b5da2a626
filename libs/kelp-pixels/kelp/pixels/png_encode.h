#pragma once
// PNG files of RGBA8 frames: what the tooling writes for snapshots and frame
// dumps, and what the tests write next to a golden image that differs; and of
// opaque RGB8 pictures, which carry no alpha channel at all.

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "kelp/pixels/image_decode.h"

namespace kelp::pixels {

// Three bytes a pixel (red, green, blue), rows top to bottom, no padding.
struct RgbImage {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
};

// The image as a PNG file's bytes; the error is libpng's text.
std::expected<std::vector<std::uint8_t>, std::string> encode_png(const RgbaImage& image);
// An 8-bit RGB PNG file.
std::expected<std::vector<std::uint8_t>, std::string> encode_png_rgb(const RgbImage& image);

}  // namespace kelp::pixels
