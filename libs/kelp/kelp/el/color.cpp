/*
 * Converts colours between linear light, sRGB encoding and OKLab, and adjusts alpha for blending
 * in linear light. The transfer functions do not clamp, whereas from_oklab limits its channels to
 * 0..1. The blend flag is separate for each thread and is changed for a scope through
 * BlendFlagScope.
 */
#include "kelp/el/color.h"

#include <cmath>
#include <string>

#include "base/fatal.h"

namespace kelp::el {

float srgb_encode(float x) { return x <= 0.0031308f ? 12.92f * x : 1.055f * std::pow(x, 0.41666666f) - 0.055f; }

float srgb_decode(float x) { return x <= 0.04045f ? x / 12.92f : std::pow((x + 0.055f) / 1.055f, 2.4f); }

// Encoding comes before the multiplication because the curve is not linear: encoding r * a would
// give another colour.
std::array<float, 4> premultiplied_for_target(const Color& color, bool encode, float opacity) {
  const float a = color.a * opacity;
  float r = color.r, g = color.g, b = color.b;
  if (encode) {
    r = srgb_encode(r);
    g = srgb_encode(g);
    b = srgb_encode(b);
  }
  return {r * a, g * a, b * a, a};
}

namespace {
// NaN fails both comparisons and so becomes 0.
float clamp_unit(float v) { return v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f; }
}  // namespace

// The lanes are premultiplied L, a, b and alpha. Alpha is clamped before the division, and a
// nearly zero one returns early to avoid dividing by it.
Color from_oklab(std::span<const float> lanes) {
  if (lanes.size() < 4) {
    base::fatal("index out of bounds: the len is " + std::to_string(lanes.size()) + " but the index is 3");
  }
  const float alpha = clamp_unit(lanes[3]);
  if (alpha <= 1e-6f) return {};
  const float l = lanes[0] / alpha;
  const float a = lanes[1] / alpha;
  const float b = lanes[2] / alpha;
  float lp = l + 0.3963377774f * a + 0.2158037573f * b;
  float mp = l - 0.1055613458f * a - 0.0638541728f * b;
  float sp = l - 0.0894841775f * a - 1.2914855480f * b;
  lp = lp * lp * lp;
  mp = mp * mp * mp;
  sp = sp * sp * sp;
  const float r = 4.0767416621f * lp - 3.3077115913f * mp + 0.2309699292f * sp;
  const float g = -1.2684380046f * lp + 2.6097574011f * mp - 0.3413193965f * sp;
  const float bl = -0.0041960863f * lp - 0.7034186147f * mp + 1.7076147010f * sp;
  return {clamp_unit(r), clamp_unit(g), clamp_unit(bl), alpha};
}

namespace color {

bool& srgb_blend_flag() {
  thread_local bool flag = true;
  return flag;
}

// Finds the alpha whose linear blend comes closest to the sRGB blend, by least squares weighted by
// luminance. White at 0.5 on black gives t = 0.214, so alpha becomes 0.214.
Color alpha_for_linear_blend(const Color& f, const Color& background) {
  const float a = f.a;
  if (a >= 0.999f || a <= 0.0f) return f;
  const float fc[3] = {f.r, f.g, f.b};
  const float bc[3] = {background.r, background.g, background.b};
  const float w[3] = {0.2126f, 0.7152f, 0.0722f};
  float den = 0.0f, num = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const float t = srgb_decode(a * srgb_encode(fc[i]) + (1.0f - a) * srgb_encode(bc[i]));
    const float d = fc[i] - bc[i];
    den += w[i] * d * d;
    num += w[i] * d * (t - bc[i]);
  }
  float alpha = a;
  // Foreground and background are nearly equal otherwise, and alpha stays as it was.
  if (den > 1e-9f) {
    alpha = num / den;
    if (alpha < 0.0f) alpha = 0.0f;
    if (alpha > 1.0f) alpha = 1.0f;
  }
  return {f.r, f.g, f.b, alpha};
}

BlendFlagScope::BlendFlagScope(bool srgb_blend) : saved_(srgb_blend_flag()) { srgb_blend_flag() = srgb_blend; }
BlendFlagScope::~BlendFlagScope() { srgb_blend_flag() = saved_; }

}  // namespace color
}  // namespace kelp::el
