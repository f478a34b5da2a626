#pragma once
// The pixels of an image cursor: decoding the encoded image an element
// ships, and fitting it to a window's scale factor.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "kelp/el/shape.h"

namespace kelp::el::cursor {

// Straight (not premultiplied) 8-bit RGBA, rows top to bottom.
struct RgbaImage {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
};

// PNG or JPEG, told apart by their signatures; the error is the decoder's
// text, or the over-the-limit text for an image wider or taller than
// `max_side` pixels, found from the header before any pixel is decoded.
std::expected<RgbaImage, std::string> decode(std::span<const std::uint8_t> bytes, std::uint32_t max_side);

// The scale the image is fitted to: the window's when it is a positive
// finite number, else 2.
float effective_scale(float window_scale);

// The size an image of `width` x `height` pixels, authored at twice its point
// size, takes at `scale`: each side at least 1, halves rounded away from zero,
// saturating at the u32 range.
struct PixelSize {
  std::uint32_t width = 0, height = 0;
  bool operator==(const PixelSize&) const = default;
};
PixelSize target_size(std::uint32_t width, std::uint32_t height, float scale);

// `image` resized to `to` with a triangle filter over premultiplied pixels;
// an image already that size is returned unchanged.
RgbaImage resize(RgbaImage image, PixelSize to);

// The hotspot in pixels of the target: floored, then kept on the image.
struct PixelPoint {
  std::uint32_t x = 0, y = 0;
  bool operator==(const PixelPoint&) const = default;
};
PixelPoint hotspot_pixels(Point hotspot, float scale, PixelSize target);

}  // namespace kelp::el::cursor
