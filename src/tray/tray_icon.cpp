/*
 * Draws the tray icon as RGBA bytes, row by row from the top: white bars on a purple rounded
 * square, laid out on an 18 by 18 grid and scaled to kIconSize. Each pixel is sampled at 16
 * points; the share inside the square becomes its alpha and the share inside a bar its whiteness,
 * which smooths the edges.
 */
#include "tray/tray_icon.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace talvo::tray {
namespace {
struct RoundRect {
  float x0, x1, y0, y1, radius;
  bool contains(float x, float y) const {
    if (x < x0 || x > x1 || y < y0 || y > y1) return false;
    // Outside the corners: measure from the nearest point of the inner rectangle.
    const float cx = std::clamp(x, x0 + radius, x1 - radius);
    const float cy = std::clamp(y, y0 + radius, y1 - radius);
    const float dx = x - cx;
    const float dy = y - cy;
    // For kSquare, (1, 1) is measured from (5, 5): 16 + 16 = 32 exceeds 25, so it lies outside.
    return dx * dx + dy * dy <= radius * radius;
  }
};

constexpr RoundRect kSquare{0.0f, 18.0f, 0.0f, 18.0f, 5.0f};
constexpr std::array<RoundRect, 3> kBars{{{4.0f, 6.0f, 6.0f, 12.0f, 1.0f},
                                          {8.0f, 10.0f, 3.5f, 14.5f, 1.0f},
                                          {12.0f, 14.0f, 6.0f, 12.0f, 1.0f}}};
constexpr std::array<float, 3> kBackground{90.0f, 62.0f, 200.0f};
constexpr std::array<float, 4> kOffsets{0.125f, 0.375f, 0.625f, 0.875f};

// Clamped before the cast, since converting an out-of-range float is undefined.
std::uint8_t channel(float value) { return static_cast<std::uint8_t>(std::clamp(std::round(value), 0.0f, 255.0f)); }
}  // namespace

std::vector<std::uint8_t> draw_tray_icon() {
  const float units_per_pixel = 18.0f / static_cast<float>(kIconSize);
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kIconSize * kIconSize * 4));
  for (int py = 0; py < kIconSize; ++py) {
    for (int px = 0; px < kIconSize; ++px) {
      int in_square = 0;
      int in_bar = 0;
      for (float oy : kOffsets) {
        for (float ox : kOffsets) {
          const float x = (static_cast<float>(px) + ox) * units_per_pixel;
          const float y = (static_cast<float>(py) + oy) * units_per_pixel;
          if (kSquare.contains(x, y)) ++in_square;
          if (std::any_of(kBars.begin(), kBars.end(), [&](const RoundRect& bar) { return bar.contains(x, y); })) {
            ++in_bar;
          }
        }
      }
      // 16 is the 4 by 4 samples and must follow the size of kOffsets.
      const float a = static_cast<float>(in_square) / 16.0f;
      const float b = static_cast<float>(in_bar) / 16.0f;
      auto* pixel = &rgba[static_cast<std::size_t>((py * kIconSize + px) * 4)];
      // Not multiplied by alpha. With b = 0.25, blue is 63.75 + 150 = 213.75, stored as 214.
      for (int c = 0; c < 3; ++c) pixel[c] = channel((b + (1.0f - b) * kBackground[c] / 255.0f) * 255.0f);
      pixel[3] = channel(a * 255.0f);
    }
  }
  return rgba;
}

}  // namespace talvo::tray
