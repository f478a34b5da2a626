/*
 * Reduces sRGB pixels to luminances and scores a box's edges by the worst contrast ratio found
 * between rows inside and outside it.
 */
#include "kelp/pixels/testing/contrast.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "kelp_motion/color.h"

namespace kelp::pixels::testing {

double pixel_luminance(const RgbaImage& frame, int x, int y) {
  const std::size_t i = (static_cast<std::size_t>(y) * frame.width + static_cast<std::size_t>(x)) * 4;
  const auto linear = [&](std::size_t k) {
    return static_cast<double>(kelp_motion::color::decode_srgb(frame.pixels[i + k] / 255.0f));
  };
  return 0.2126 * linear(0) + 0.7152 * linear(1) + 0.0722 * linear(2);
}

double contrast_ratio(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// Rounds inwards, so partly covered pixels stay out: at scale 1.5, a span from 1 to 5 points is
// 1.5 to 7.5 and gives [2, 7).
PixelBox whole_pixels(float x0, float y0, float x1, float y1, float scale) {
  return {.x0 = static_cast<int>(std::ceil(x0 * scale)),
          .y0 = static_cast<int>(std::ceil(y0 * scale)),
          .x1 = static_cast<int>(std::floor(x1 * scale)),
          .y1 = static_cast<int>(std::floor(y1 * scale))};
}

double edge_contrast(const RgbaImage& frame, const PixelBox& box, int corner) {
  // 21 is the greatest ratio, 1.05 / 0.05, and is returned when `corner` leaves no columns. A box
  // with y0 = 10 and y1 = 20 compares row 10 with 8 and 19 with 21.
  double least = 21;
  for (int x = box.x0 + corner; x < box.x1 - corner; ++x) {
    least = std::min(least, contrast_ratio(pixel_luminance(frame, x, box.y0), pixel_luminance(frame, x, box.y0 - 2)));
    least = std::min(least,
                     contrast_ratio(pixel_luminance(frame, x, box.y1 - 1), pixel_luminance(frame, x, box.y1 + 1)));
  }
  return least;
}

}  // namespace kelp::pixels::testing
