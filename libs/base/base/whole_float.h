#pragma once
// Rounding of floats to whole numbers, inline and bit for bit as std::round and
// std::floor give them (the sign of a zero result included): without an instruction
// set that has them, those are library calls, and the paint build makes several per
// node.

#include <cmath>
#include <cstdint>

namespace base {

// Floats of this magnitude and above are whole already (as are infinities and NaN,
// which fail the comparison and pass through).
inline constexpr float kWholeFloats = 8388608.0f;  // 2^23

// The whole number nearest `v`, halves away from zero: std::round.
inline float round_half_away(float v) {
  if (!(std::fabs(v) < kWholeFloats)) return v;
  const auto toward_zero = static_cast<float>(static_cast<std::int32_t>(v));
  // The fraction is exact: `v` and its whole part share their leading bits.
  const float r = std::fabs(v - toward_zero) >= 0.5f ? toward_zero + std::copysign(1.0f, v) : toward_zero;
  return std::copysign(r, v);
}

// The largest whole number not above `v`: std::floor.
inline float floor_whole(float v) {
  if (!(std::fabs(v) < kWholeFloats)) return v;
  const auto toward_zero = static_cast<float>(static_cast<std::int32_t>(v));
  const float r = toward_zero > v ? toward_zero - 1.0f : toward_zero;
  return std::copysign(r, v);
}

}  // namespace base
