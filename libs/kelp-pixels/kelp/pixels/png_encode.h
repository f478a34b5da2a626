#pragma once
// PNG files of RGBA8 frames: what the tooling writes for snapshots and frame
// dumps, and what the tests write next to a golden image that differs.

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "kelp/pixels/image_decode.h"

namespace kelp::pixels {

// The image as a PNG file's bytes; the error is libpng's text.
std::expected<std::vector<std::uint8_t>, std::string> encode_png(const RgbaImage& image);

}  // namespace kelp::pixels
