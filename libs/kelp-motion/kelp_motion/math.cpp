/*
 * Evaluates both functions by reducing the argument to a small remainder, applying a polynomial to
 * it, and undoing the reduction with an exponent or a quadrant.
 */
#include "kelp_motion/math.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "base/saturating.h"

namespace kelp_motion::math {
float exp(float x) {
  if (x < -87.0f) return 0.0f;
  const float c = x > 88.0f ? 88.0f : x;
  const float k = std::round(c * 1.442695f);
  if (x > 88.0f) return std::numeric_limits<float>::infinity();
  // ln 2 is subtracted in two parts, so that the rounding error of k * ln 2 does not swamp the
  // small remainder.
  const float r = (c - k * 0.693145751953125f) - k * 1.428606765330187e-06f;
  const float r2 = r * r;
  const float p = (r + 1.0f) +
                  r2 * ((0.16666667f * r + 0.5f) + r2 * ((0.008333334f * r + 0.041666668f) + 0.0013888889f * r2));
  const std::int32_t ki = base::saturate_cast<std::int32_t>(k);
  // Builds 2^k from its exponent bits. The limits above keep ki + 127 from 1 (x = -87) to 254 (x =
  // 88), within the normal floats.
  const float two_k = std::bit_cast<float>(static_cast<std::uint32_t>(ki + 127) << 23);
  return p * two_k;
}

SinCos sin_cos(float angle) {
  const double a = static_cast<double>(angle);
  const double q = std::round(a * 0.6366197723675814);
  const float y = static_cast<float>((a - q * 1.5707963267341256) - q * 6.077100506506192e-11);
  const float z = y * y;
  float s = y + (y * z) * ((-0.16666667f + z * 0.008333334f) + (z * z) * (-0.0001984127f + z * 0.0000027557319f));
  float c = 1.0f + z * ((-0.5f + z * 0.041666668f) +
                        (z * z) * (-0.0013888889f + z * (0.000024801588f - z * 0.0000002755732f)));
  const std::int64_t n = base::saturate_cast<std::int64_t>(q);
  if ((n & 1) != 0) std::swap(s, c);
  // Unsigned, so that n + 1 wraps and a negative quadrant keeps its low two bits. For an angle of
  // pi, n is 2: both signs flip, giving -0 and -1.
  const std::uint64_t un = static_cast<std::uint64_t>(n);
  if ((un & 2) != 0) s = -s;
  if (((un + 1) & 2) != 0) c = -c;
  return {s, c};
}

}  // namespace kelp_motion::math
