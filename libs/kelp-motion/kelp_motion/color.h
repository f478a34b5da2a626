#pragma once
// Colours and OKLab: the one home of the sRGB transfer functions and the
// OKLab conversions. Animated colours live in lanes as premultiplied OKLab
// (L*a, a*a, b*a, alpha). Typed reads and writes exchange linear-light colours;
// a node's base fill and shared-element handoffs use sRGB-encoded colours.

#include <array>

#include "kelp_motion/value.h"

namespace kelp_motion::color {

// sRGB-encoded red, green, blue to OKLab (L, a, b); no clamping.
std::array<float, 3> to_oklab(float r, float g, float b);
// Linear-light red, green, blue to OKLab.
std::array<float, 3> linear_to_oklab(float r, float g, float b);
// Lanes of a linear colour: (L*alpha, a*alpha, b*alpha, alpha).
std::array<float, 4> lanes_linear(const Color& c);
// Lanes of an sRGB-encoded colour.
std::array<float, 4> lanes_srgb(const Color& c);
// Premultiplied OKLab lanes to a linear colour: alpha clamped to 0..1 (NaN
// as 0) before the lanes are divided by it, transparent black at or below
// 0.000001, channels clamped to 0..1 (NaN as 0). Fewer than four lanes is a
// programming error and stops the program.
Color from_oklab_linear(std::span<const float> lanes);
// sRGB transfer of one linear channel; no clamping.
float encode_srgb(float c);
// Inverse sRGB transfer of one encoded channel; no clamping.
float decode_srgb(float c);

}  // namespace kelp_motion::color
