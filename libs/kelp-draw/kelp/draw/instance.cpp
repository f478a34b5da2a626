/*
 * Packs a clip's soft edges and rounded corners into the 32-bit words of an instance's fade
 * vector. One function fills the first three words with half-float widths and offset bytes and
 * writes zero to the last; the other produces the radius word meant for that last place. A caller
 * that needs both must therefore store the radius word after assigning the fade words. Nothing
 * here keeps state.
 */
#include "kelp/draw/instance.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace kelp::draw {
namespace {

// IEEE half float, round to nearest even.
std::uint16_t to_half(float value) {
  std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  std::uint32_t sign = (bits >> 16) & 0x8000u;
  std::uint32_t exp = (bits >> 23) & 0xFFu;
  std::uint32_t man = bits & 0x7FFFFFu;
  // Infinity keeps an empty mantissa, while a NaN of any payload gets one set bit so that it stays
  // a NaN.
  if (exp == 0xFF) return static_cast<std::uint16_t>(sign | 0x7C00u | (man ? 0x200u : 0u));
  int e = static_cast<int>(exp) - 127 + 15;
  if (e >= 31) return static_cast<std::uint16_t>(sign | 0x7C00u);
  // Too small for a normal half, so the implicit leading one is made explicit and shifted down
  // into steps of 2^-24. Below 2^-25 even rounding cannot reach the first step, which leaves a
  // signed zero.
  if (e <= 0) {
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
  // A carry out of the mantissa runs into the exponent bits, which is the correct next value: just
  // under 2.0 rounds up to exactly 2.0.
  if (rem > 0x1000u || (rem == 0x1000u && (half & 1u))) ++half;
  return static_cast<std::uint16_t>(sign | half);
}

// Gives the distance as a fraction of the width in 0..255: 5 of 10 is 0.5 * 255 + 0.5 = 128. The
// width's sign is ignored, and a negative distance gives 0.
std::uint32_t offset_byte(float width, float d) {
  if (width == 0.0f) return 0;
  float ratio = d / std::fabs(width);
  // A NaN would pass through the clamp, and converting it to an integer is undefined.
  if (std::isnan(ratio)) return 0;
  ratio = std::clamp(ratio, 0.0f, 1.0f);
  return static_cast<std::uint32_t>(ratio * 255.0f + 0.5f);
}

float round_half_away(float v) { return v < 0 ? -std::floor(-v + 0.5f) : std::floor(v + 0.5f); }

}  // namespace

std::uint32_t pack_clip_radii(const Vec4& clip, const std::array<float, 4>& radii) {
  const float width = clip.z - clip.x;
  const float height = clip.w - clip.y;
  // std::min keeps its first argument when the second is NaN: a NaN height gives the width.
  const float limit = std::max(0.0f, std::min(width, height) * 0.5f);
  constexpr float largest = 3.6893486e19f;  // 0x5FFFFFFF: a plain radius never carries the tag
  std::array<float, 4> c{};
  std::array<float, 4> r{};
  for (int i = 0; i < 4; ++i) {
    const float m = std::isnan(radii[i]) ? limit : std::min(std::fabs(radii[i]), limit);
    c[i] = std::min(m, largest);
    // A zero corner loses its sign, so zeros always compare equal below and never set the sign
    // bit.
    r[i] = radii[i] < 0 && c[i] > 0 ? -c[i] : c[i];
  }
  // Compares the signed radii, so corners of one size but mixed signs, such as -4, 4, 4, 4, take
  // the packed form.
  if (r[0] == r[1] && r[1] == r[2] && r[2] == r[3]) {
    return c[0] == 0 ? 0u : std::bit_cast<std::uint32_t>(r[0]);
  }
  const float m = std::max({c[0], c[1], c[2], c[3]});
  // Each count has seven bits. Half-pixel steps reach 127 / 2 = 63.5; past that, two-pixel steps
  // are used for all four corners, so 100 is stored as 50.
  const bool coarse = m > 63.5f;
  const float scale = coarse ? 0.5f : 2.0f;
  std::uint32_t word = 0x60000000u | (coarse ? 0x10000000u : 0u);
  // There is one sign bit for the whole word: a single negative corner marks all four.
  if (r[0] < 0 || r[1] < 0 || r[2] < 0 || r[3] < 0) word |= 0x80000000u;
  for (int i = 0; i < 4; ++i) {
    const float count = std::clamp(round_half_away(c[i] * scale), 0.0f, 127.0f);
    word |= static_cast<std::uint32_t>(count) << (7 * i);
  }
  return word;
}

UVec4 pack_clip_fade(const std::array<float, 4>& widths, const Vec4& origin, const Vec4& clip) {
  // Most instances have no soft edge: four positive zeros pack to all-zero words (a zero
  // half, and no offset without a width), with nothing to convert.
  const auto zero = [](float w) { return std::bit_cast<std::uint32_t>(w) == 0; };
  if (zero(widths[0]) && zero(widths[1]) && zero(widths[2]) && zero(widths[3])) return {};
  std::array<std::uint32_t, 4> h{};
  for (int i = 0; i < 4; ++i) {
    // 65504 is the largest finite half; without the clamp a huge width would turn into infinity.
    float w = std::isnan(widths[i]) ? widths[i] : std::clamp(widths[i], -65504.0f, 65504.0f);
    h[i] = to_half(w);
  }
  UVec4 out;
  out.x = h[0] | (h[1] << 16);
  out.y = h[2] | (h[3] << 16);
  // The subtraction is turned round for right and bottom so that a clip inside the origin gives a
  // positive distance on every side.
  std::uint32_t l = offset_byte(widths[0], clip.x - origin.x);
  std::uint32_t t = offset_byte(widths[1], clip.y - origin.y);
  std::uint32_t r = offset_byte(widths[2], origin.z - clip.z);
  std::uint32_t b = offset_byte(widths[3], origin.w - clip.w);
  out.z = l | (t << 8) | (r << 16) | (b << 24);
  out.w = 0;
  return out;
}

}  // namespace kelp::draw
