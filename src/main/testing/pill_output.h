#pragma once
// Where the pill shows on a headless sway's 800 x 600 output, and reading its
// colours there: its 440 x 112 point overlay sits centred 28 points above the
// output's bottom edge, at scale 1.

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "kelp/el/color.h"
#include "kelp/platform/wayland/testing/headless_sway.h"
#include "kelp_motion/color.h"

namespace talvo::main::testing {

inline constexpr int kPillLeft = 180, kPillTop = 600 - 28 - 112, kPillWidth = 440, kPillHeight = 112;

// The output colour a linear-light colour shows as.
inline kelp::platform::wayland::testing::Rgb output_colour(const kelp::el::Color& c) {
  const auto byte = [](float v) {
    return static_cast<std::uint8_t>(std::lround(kelp_motion::color::encode_srgb(v) * 255.0f));
  };
  return {byte(c.r), byte(c.g), byte(c.b)};
}

// The same as 0xRRGGBB.
inline kelp::platform::wayland::testing::Rgb output_colour(std::uint32_t rgb) {
  return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>((rgb >> 8) & 0xFF),
          static_cast<std::uint8_t>(rgb & 0xFF)};
}

// Each channel within `tolerance` steps.
inline bool close_to(const kelp::platform::wayland::testing::Rgb& a, const kelp::platform::wayland::testing::Rgb& b,
                     int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// The mean of the three channels: light text on the pill's dark bubbles stands out by it.
inline int lightness(const kelp::platform::wayland::testing::Rgb& p) { return (p.r + p.g + p.b) / 3; }

}  // namespace talvo::main::testing
