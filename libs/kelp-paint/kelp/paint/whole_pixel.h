#pragma once
// A position or size within 1/512 of a pixel of a whole number counts as whole:
// that much is what float arithmetic leaves of a whole value after layout and scaling.

#include <cmath>

namespace kelp::paint {

inline constexpr float whole_pixel = 1.0f / 512.0f;

inline bool near_whole(float v) { return std::fabs(v - std::round(v)) < whole_pixel; }

}  // namespace kelp::paint
