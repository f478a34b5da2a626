/*
 * Reads colours out of screenshots and compares them channel by channel, and writes a shot as a
 * PNG. Pixels are addressed by their place on the screen, not by their offset within the shot.
 */
#include <cstdlib>
#include <fstream>

#include "main/journeys/testing/desk.h"
#include "kelp/pixels/png_encode.h"

namespace talvo::journeys::testing {

std::string desk_name(DeskKind kind) { return kind == DeskKind::x11 ? "X11" : "Sway"; }

bool Colour::near(const Colour& other, int tolerance) const {
  return std::abs(r - other.r) <= tolerance && std::abs(g - other.g) <= tolerance && std::abs(b - other.b) <= tolerance;
}

Colour from_hex(std::uint32_t rgb) {
  return {.r = static_cast<int>((rgb >> 16) & 0xff), .g = static_cast<int>((rgb >> 8) & 0xff),
          .b = static_cast<int>(rgb & 0xff)};
}

Colour Shot::at(int x, int y) const {
  // Three bytes a pixel, rows without padding. In an area at x 100, y 50 and 200 wide, pixel (103,
  // 52) starts at (2 * 200 + 3) * 3 = 1209. The point must lie inside the area.
  const std::size_t i =
      (static_cast<std::size_t>(y - area.y) * static_cast<std::size_t>(area.width) + static_cast<std::size_t>(x - area.x)) * 3;
  return {.r = rgb[i], .g = rgb[i + 1], .b = rgb[i + 2]};
}

int Shot::count_near(const Colour& colour, int tolerance, const Extents& within) const {
  int out = 0;
  // Walks only the overlap of `within` and the shot, so at() gets valid points; without an overlap
  // the count is 0.
  for (int y = std::max(within.y, area.y); y < std::min(within.y + within.height, area.y + area.height); ++y) {
    for (int x = std::max(within.x, area.x); x < std::min(within.x + within.width, area.x + area.width); ++x) {
      if (at(x, y).near(colour, tolerance)) ++out;
    }
  }
  return out;
}

void Shot::save_png(const std::filesystem::path& path) const {
  const kelp::pixels::RgbImage image{.width = static_cast<std::uint32_t>(area.width),
                                     .height = static_cast<std::uint32_t>(area.height), .pixels = rgb};
  const auto png = kelp::pixels::encode_png_rgb(image);
  if (!png) return;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
}

}  // namespace talvo::journeys::testing
