/*
 * Turns linear colours into hex text and small brightness classes, and turns those classes into a
 * stem darkening amount.
 */
#include "kelp/text/color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kelp::text {
namespace {

std::uint32_t to_byte(float v) {
  float r = std::round(v * 255.0f);
  return static_cast<std::uint32_t>(std::clamp(r, 0.0f, 255.0f));
}

}  // namespace

std::string icon_color_hex(const Color& color) {
  char buf[16];
  // The text is 9 characters long; keeping 7 drops the alpha digits.
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", to_byte(encode_srgb(color.r)),
                to_byte(encode_srgb(color.g)), to_byte(encode_srgb(color.b)), to_byte(color.a));
  return std::string(buf, 7);
}

std::uint8_t contrast_class(const Color& color) {
  double l = std::fma(0.2126, double(color.r), 0.7152 * double(color.g));
  l = std::fma(0.0722, double(color.b), l);
  // Linear white gives 4, and a grey of 0.3 gives round(1.2) = 1.
  double c = std::round(4.0 * l);
  if (!(c > 0)) return 0;  // also NaN
  return static_cast<std::uint8_t>(std::min(c, 4.0));
}

std::uint8_t luminance_level(const Color& color) {
  auto byte = [](float c) -> std::uint32_t {
    float e = encode_srgb(std::clamp(c, 0.0f, 1.0f));
    float r = std::round(e * 255.0f);
    return r > 0 ? static_cast<std::uint32_t>(r) : 0;
  };
  // The weights add up to 256, so white gives 65280 >> 13 = 7, the highest level.
  return static_cast<std::uint8_t>((54 * byte(color.r) + 183 * byte(color.g) + 19 * byte(color.b)) >> 13);
}

double darkening(std::span<const std::uint8_t> classes, std::uint16_t style, float ppem) {
  double rate = 0.0058;
  if (!classes.empty()) {
    std::uint8_t k = style < classes.size() ? classes[style] : classes[0];
    // Class 4 gives 0.0158 per pixel of size: 0.2528 at 16 ppem, with the cap reached near 19.
    rate = std::fma(double(std::min<std::uint8_t>(k, 4)) * 0.25, 0.01, 0.0058);
  }
  return std::min(double(ppem) * rate, 0.30000001192092896);
}

}  // namespace kelp::text
