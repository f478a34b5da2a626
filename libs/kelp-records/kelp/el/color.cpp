/*
 * Turns linear-light colours into the forms used for drawing, and keeps a per-thread blend flag.
 * The conversions are pure functions of their arguments. The flag is shared state handed out by
 * reference, which the scope object overwrites and later puts back.
 */
#include "kelp/el/color.h"

#include <cmath>

#include "kelp_motion/color.h"

namespace kelp::el {

namespace {
using kelp_motion::color::decode_srgb;
using kelp_motion::color::encode_srgb;
}  // namespace

std::array<float, 4> premultiplied_for_target(const Color& color, bool encode, float opacity) {
  const float a = color.a * opacity;
  float r = color.r, g = color.g, b = color.b;
  // Encoding comes before the multiplication by a, since the transfer curve is not linear; alpha
  // itself is never encoded.
  if (encode) {
    r = encode_srgb(r);
    g = encode_srgb(g);
    b = encode_srgb(b);
  }
  return {r * a, g * a, b * a, a};
}

std::array<std::uint8_t, 4> to_srgb8(const Color& color) {
  const auto byte = [](float unit) {
    const float v = std::round(unit * 255.0f);
    // NaN fails both comparisons and lands on 0.
    return static_cast<std::uint8_t>(v >= 255.0f ? 255.0f : v > 0.0f ? v : 0.0f);
  };
  return {byte(encode_srgb(color.r)), byte(encode_srgb(color.g)), byte(encode_srgb(color.b)), byte(color.a)};
}

namespace color {

bool& srgb_blend_flag() {
  thread_local bool flag = true;
  return flag;
}

Color alpha_for_linear_blend(const Color& f, const Color& background) {
  const float a = f.a;
  if (a >= 0.999f || a <= 0.0f) return f;
  const float fc[3] = {f.r, f.g, f.b};
  const float bc[3] = {background.r, background.g, background.b};
  const float w[3] = {0.2126f, 0.7152f, 0.0722f};
  float den = 0.0f, num = 0.0f;
  for (int i = 0; i < 3; ++i) {
    // t is the channel an sRGB-space blend would give, taken back to linear light. The best alpha
    // is the weighted least-squares fit of bc + alpha * d to t, hence num / den.
    const float t = decode_srgb(a * encode_srgb(fc[i]) + (1.0f - a) * encode_srgb(bc[i]));
    const float d = fc[i] - bc[i];
    den += w[i] * d * d;
    num += w[i] * d * (t - bc[i]);
  }
  float alpha = a;
  if (den > 1e-9f) {
    alpha = num / den;
    if (alpha < 0.0f) alpha = 0.0f;
    if (alpha > 1.0f) alpha = 1.0f;
  }
  return {f.r, f.g, f.b, alpha};
}

// The initialiser reads the old value before the body overwrites it, so nested scopes unwind
// correctly.
BlendFlagScope::BlendFlagScope(bool srgb_blend) : saved_(srgb_blend_flag()) { srgb_blend_flag() = srgb_blend; }
BlendFlagScope::~BlendFlagScope() { srgb_blend_flag() = saved_; }

}  // namespace color
}  // namespace kelp::el
