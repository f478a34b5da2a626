#pragma once
// Colour helpers of text painting: sRGB encoding, icon colour text, contrast classes.

#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "kelp/text/style.h"
#include "kelp_motion/color.h"

namespace kelp::text {

using kelp_motion::color::encode_srgb;

// Rounds half away from zero.
inline float round_half_away(float v) { return std::round(v); }

// "#rrggbb" of a linear colour; alpha never appears.
std::string icon_color_hex(const Color& color);

// 0..4 from the linear luminance.
std::uint8_t contrast_class(const Color& color);
// 0..7, the top three bits of the sRGB luma.
std::uint8_t luminance_level(const Color& color);

// Stem darkening in pixels for a glyph of `ppem` whose run has contrast class list entry
// `style` (entry 0 when past the end; the base rate when the list is empty).
double darkening(std::span<const std::uint8_t> classes, std::uint16_t style, float ppem);

}  // namespace kelp::text
