/*
 * Converts colours to and from OKLab and builds the mixes, lightness steps and contrast searches
 * on top of that. Lightness is moved in OKLab, while contrast is measured on the linear channels,
 * so the search converts each candidate back before judging it.
 */
#include "kelp_kit/theme/oklab.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kelp_motion/color.h"

namespace kelp_kit {

Oklab to_oklab(const Color& c) {
  const auto lab = kelp_motion::color::linear_to_oklab(c.r, c.g, c.b);
  return {.l = lab[0], .a = lab[1], .b = lab[2]};
}

Color from_oklab(const Oklab& lab, float alpha) {
  const std::array<float, 4> lanes{lab.l, lab.a, lab.b, 1.0f};
  Color c = kelp_motion::color::from_oklab_linear(lanes);
  c.a = alpha;
  return c;
}

Color oklch(float l, float c, float hue_degrees, float alpha) {
  const float h = hue_degrees * std::numbers::pi_v<float> / 180.0f;
  return from_oklab({.l = l, .a = c * std::cos(h), .b = c * std::sin(h)}, alpha);
}

float luminance(const Color& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

// The order of the arguments does not matter. White on black gives 1.05 / 0.05 = 21, and equal
// luminances give 1.
float contrast_ratio(float y1, float y2) { return (std::max(y1, y2) + 0.05f) / (std::min(y1, y2) + 0.05f); }

// Alpha is not premultiplied into the mix, so a transparent end still pulls the hue and lightness
// by its full share.
Color oklab_mix(const Color& a, const Color& b, float t) {
  const Oklab x = to_oklab(a);
  const Oklab y = to_oklab(b);
  auto lerp = [t](float from, float to) { return from + (to - from) * t; };
  return from_oklab({.l = lerp(x.l, y.l), .a = lerp(x.a, y.a), .b = lerp(x.b, y.b)}, lerp(a.a, b.a));
}

namespace {

// The opaque colour at `fraction` of the lightness span from `v` by `d`.
Color contrast_candidate(float v, float d, Chroma ab, float fraction) {
  return from_oklab({.l = v + fraction * d, .a = ab[0], .b = ab[1]});
}

// The smallest fraction above `lo` (to within 24 halvings) whose candidate
// reaches `ratio` against the base luminance `y_base`.
float bisect_fraction(float v, float d, Chroma ab, float lo, float y_base, float ratio) {
  float hi = 1.0f;
  for (int i = 0; i < 24; ++i) {
    const float mid = (lo + hi) / 2.0f;
    if (contrast_ratio(luminance(contrast_candidate(v, d, ab, mid)), y_base) >= ratio) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  // `hi` is the last midpoint that passed, whereas `lo` may be just short of the ratio.
  return hi;
}

}  // namespace

Color ensure_contrast(const Color& base, const Color& toward, Chroma ab, float fraction, float ratio) {
  const float v = to_oklab(base).l;
  const float d = to_oklab(toward).l - v;
  const float y_base = luminance(base);
  const Color candidate = contrast_candidate(v, d, ab, fraction);
  // `fraction` is a minimum: a candidate that already passes is kept, even with contrast to spare.
  if (contrast_ratio(luminance(candidate), y_base) >= ratio) return candidate;
  // Returns `toward` with its own chroma and alpha, not an opaque colour made with `ab`.
  if (contrast_ratio(luminance(toward), y_base) < ratio) return toward;
  return contrast_candidate(v, d, ab, bisect_fraction(v, d, ab, fraction, y_base, ratio));
}

Color neutral_step(Chroma ab, float l0, float sign, float delta) {
  // With l0 0.145, sign 1 and delta 0.04 the lightness is 0.185; the clamp holds steps that would
  // pass black or white.
  return from_oklab({.l = std::clamp(l0 + sign * delta, 0.0f, 1.0f), .a = ab[0], .b = ab[1]});
}

std::array<Color, 4> neutral_steps(Chroma ab, float l0, float sign, const std::array<float, 4>& deltas) {
  return {neutral_step(ab, l0, sign, deltas[0]), neutral_step(ab, l0, sign, deltas[1]),
          neutral_step(ab, l0, sign, deltas[2]), neutral_step(ab, l0, sign, deltas[3])};
}

}  // namespace kelp_kit
