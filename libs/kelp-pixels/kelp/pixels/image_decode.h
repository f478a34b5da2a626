#pragma once
// Decoding the PNG and JPEG images elements ship (image cursors, pictures) into
// straight RGBA pixels, and resizing them.

#include <atomic>
#include <cstdint>
#include <expected>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace kelp::pixels {

// Straight (not premultiplied) 8-bit RGBA, rows top to bottom.
struct RgbaImage {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
};

// What decoding one image may cost. Sides and pixels are checked from the header,
// before anything is allocated; scans, their work and libjpeg's buffers while the JPEG
// is read, which stops as soon as it is over.
struct DecodeLimits {
  std::uint32_t max_side = std::numeric_limits<std::uint32_t>::max();  // width and height each
  std::uint64_t max_pixels = std::numeric_limits<std::uint64_t>::max();  // width × height
  int max_scans = std::numeric_limits<int>::max();                      // of a JPEG
  // Of a JPEG: pixels × scans, what its passes over the coefficients cost.
  std::uint64_t max_scan_pixels = std::numeric_limits<std::uint64_t>::max();
  // What libjpeg may hold for whole-image buffers (a progressive JPEG's coefficients),
  // in bytes; 0: no bound.
  long max_decoder_memory = 0;
  // Checked while a JPEG is read: set, the decode stops.
  const std::atomic<bool>* cancel = nullptr;
};

// PNG or JPEG, told apart by their signatures; the error is the decoder's text, or the
// text of the limit an image is over: wider or taller than `max_side` pixels or with
// more pixels than `max_pixels` (from the header, before any pixel is decoded), a PNG
// whose data is too short for its size (deflate packs at most 1032 bytes into one), or
// a JPEG with too many scans, too much work in them, or buffers too large.
std::expected<RgbaImage, std::string> decode(std::span<const std::uint8_t> bytes, const DecodeLimits& limits);
// The same with only the sides bounded.
inline std::expected<RgbaImage, std::string> decode(std::span<const std::uint8_t> bytes, std::uint32_t max_side) {
  return decode(bytes, DecodeLimits{.max_side = max_side});
}

struct PixelSize {
  std::uint32_t width = 0, height = 0;
  bool operator==(const PixelSize&) const = default;
};

// `image` resized to `to` with a triangle filter over premultiplied pixels;
// an image already that size is returned unchanged.
RgbaImage resize(RgbaImage image, PixelSize to);

}  // namespace kelp::pixels
