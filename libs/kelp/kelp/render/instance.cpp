/*
 * Packs four signed edge widths, and how far a clip rectangle lies inside an origin rectangle on
 * each side, into four 32-bit words. Widths become half floats, two to a word in x and y; the
 * inset fractions become one byte per side in z, and w stays zero.
 */
#include "kelp/render/instance.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace kelp::render {
namespace {

// IEEE half float, round to nearest even.
std::uint16_t to_half(float value) {
  std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  std::uint32_t sign = (bits >> 16) & 0x8000u;
  std::uint32_t exp = (bits >> 23) & 0xFFu;
  std::uint32_t man = bits & 0x7FFFFFu;
  if (exp == 0xFF) return static_cast<std::uint16_t>(sign | 0x7C00u | (man ? 0x200u : 0u));
  int e = static_cast<int>(exp) - 127 + 15;
  if (e >= 31) return static_cast<std::uint16_t>(sign | 0x7C00u);
  if (e <= 0) {
    // Below half of the smallest subnormal (2^-24), so it rounds to a signed zero.
    if (e < -10) return static_cast<std::uint16_t>(sign);
    man |= 0x800000u;
    unsigned shift = static_cast<unsigned>(14 - e);
    std::uint32_t half = man >> shift;
    std::uint32_t rem = man & ((1u << shift) - 1);
    std::uint32_t mid = 1u << (shift - 1);
    if (rem > mid || (rem == mid && (half & 1u))) ++half;
    return static_cast<std::uint16_t>(sign | half);
  }
  std::uint32_t half = (static_cast<std::uint32_t>(e) << 10) | (man >> 13);
  std::uint32_t rem = man & 0x1FFFu;
  // A carry out of the mantissa moves into the exponent, which is still correct: 0x3FFF + 1 gives
  // 0x4000, 2.0.
  if (rem > 0x1000u || (rem == 0x1000u && (half & 1u))) ++half;
  return static_cast<std::uint16_t>(sign | half);
}

std::uint32_t offset_byte(float width, float d) {
  if (width == 0.0f) return 0;
  float ratio = d / std::fabs(width);
  // Converting NaN to an integer is undefined, and the clamp would let it through.
  if (std::isnan(ratio)) return 0;
  ratio = std::clamp(ratio, 0.0f, 1.0f);
  // Width -8 with d 2 gives 0.25, stored as 64; the sign survives only in the half float.
  return static_cast<std::uint32_t>(ratio * 255.0f + 0.5f);
}

}  // namespace

UVec4 pack_clip_fade(const std::array<float, 4>& widths, const Vec4& origin, const Vec4& clip) {
  std::array<std::uint32_t, 4> h{};
  for (int i = 0; i < 4; ++i) {
    // 65504 is the largest finite half, so infinite or huge widths stay finite.
    float w = std::isnan(widths[i]) ? widths[i] : std::clamp(widths[i], -65504.0f, 65504.0f);
    h[i] = to_half(w);
  }
  UVec4 out;
  out.x = h[0] | (h[1] << 16);
  out.y = h[2] | (h[3] << 16);
  std::uint32_t l = offset_byte(widths[0], clip.x - origin.x);
  std::uint32_t t = offset_byte(widths[1], clip.y - origin.y);
  std::uint32_t r = offset_byte(widths[2], origin.z - clip.z);
  std::uint32_t b = offset_byte(widths[3], origin.w - clip.w);
  out.z = l | (t << 8) | (r << 16) | (b << 24);
  out.w = 0;
  return out;
}

}  // namespace kelp::render
