#pragma once
// SVG documents to straight-alpha RGBA pixels of a chosen size, through
// librsvg: the road of every SVG image drawn, colour icons among them.

#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "kelp/pixels/image_decode.h"

namespace kelp::image {

inline constexpr std::size_t kMaxSvgBytes = 33554432;  // 32 MiB

// Rasterises `document` so that its larger side is `target` pixels; a target
// of 0 picks twice the document's size, at most 4096 pixels. The pixels are
// straight alpha, rows top to bottom. Keeps nothing.
std::expected<pixels::RgbaImage, base::Error> rasterize_svg(std::string_view document, std::uint32_t target);

}  // namespace kelp::image
