#pragma once
// SVG documents to straight-alpha RGBA pixels of a chosen size.

#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace kelp::el::image {

struct RgbaImage {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // straight alpha, rows top to bottom
};

inline constexpr std::size_t kMaxSvgBytes = 33554432;  // 32 MiB

// Rasterises `document` so that its larger side is `target` pixels; a target
// of 0 picks twice the document's size, at most 4096 pixels. Keeps nothing.
std::expected<RgbaImage, base::Error> rasterize_svg(std::string_view document, std::uint32_t target);

}  // namespace kelp::el::image
