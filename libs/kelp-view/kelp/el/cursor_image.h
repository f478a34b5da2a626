#pragma once
// Fitting an image cursor's decoded pixels to a window's scale factor.

#include <cstdint>

#include "kelp/el/shape.h"
#include "kelp/pixels/image_decode.h"

namespace kelp::el::cursor {

// The scale the image is fitted to: the window's when it is a positive
// finite number, else 2.
float effective_scale(float window_scale);

// The size an image of `width` x `height` pixels, authored at twice its point
// size, takes at `scale`: each side at least 1, halves rounded away from zero,
// saturating at the u32 range.
pixels::PixelSize target_size(std::uint32_t width, std::uint32_t height, float scale);

// The hotspot in pixels of the target: floored, then kept on the image.
struct PixelPoint {
  std::uint32_t x = 0, y = 0;
  bool operator==(const PixelPoint&) const = default;
};
PixelPoint hotspot_pixels(Point hotspot, float scale, pixels::PixelSize target);

}  // namespace kelp::el::cursor
