/*
 * Computes pixel sizes and hotspots in float, then brings them into the integer range.
 */
#include "kelp/el/cursor_image.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelp::el::cursor {

namespace {

std::uint32_t saturate_u32(float v) {
  // Written as a negation so that NaN also takes this branch; casting a float outside the range
  // would be undefined.
  if (!(v < 4294967296.0f)) return std::numeric_limits<std::uint32_t>::max();
  return v > 0.0f ? static_cast<std::uint32_t>(v) : 0u;
}

}  // namespace

float effective_scale(float window_scale) {
  return std::isfinite(window_scale) && window_scale > 0.0f ? window_scale : 2.0f;
}

pixels::PixelSize target_size(std::uint32_t width, std::uint32_t height, float scale) {
  const auto side = [scale](std::uint32_t v) {
    // A 5 px side at scale 1 is 2.5, which rounds to 3.
    return std::max<std::uint32_t>(1, saturate_u32(std::round(static_cast<float>(v) * scale * 0.5f)));
  };
  return {side(width), side(height)};
}

PixelPoint hotspot_pixels(Point hotspot, float scale, pixels::PixelSize target) {
  const auto axis = [scale](float v, std::uint32_t size) {
    const float p = std::floor(v * scale);
    // size - 1 relies on target_size returning sides of at least 1.
    return p > 0.0f ? std::min(saturate_u32(p), size - 1) : 0u;
  };
  return {axis(hotspot.x, target.width), axis(hotspot.y, target.height)};
}

}  // namespace kelp::el::cursor
