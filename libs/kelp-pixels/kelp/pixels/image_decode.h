#pragma once
// Decoding the PNG and JPEG images elements ship (image cursors, pictures) into
// straight RGBA pixels, and resizing them.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace kelp::pixels {

// Straight (not premultiplied) 8-bit RGBA, rows top to bottom.
struct RgbaImage {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
};

// PNG or JPEG, told apart by their signatures; the error is the decoder's
// text, or the over-the-limit text for an image wider or taller than
// `max_side` pixels, found from the header before any pixel is decoded.
std::expected<RgbaImage, std::string> decode(std::span<const std::uint8_t> bytes, std::uint32_t max_side);

struct PixelSize {
  std::uint32_t width = 0, height = 0;
  bool operator==(const PixelSize&) const = default;
};

// `image` resized to `to` with a triangle filter over premultiplied pixels;
// an image already that size is returned unchanged.
RgbaImage resize(RgbaImage image, PixelSize to);

}  // namespace kelp::pixels
