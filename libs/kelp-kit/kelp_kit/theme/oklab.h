#pragma once
// The kit's colour arithmetic in OKLab: colours written in OKLCH, mixes,
// luminance contrast and the contrast search that picks muted text colours.
// Every colour is linear-light sRGB with straight alpha; every conversion
// back from OKLab clips each channel to [0, 1] (no gamut mapping).

#include <array>

#include "kelp/el/color.h"

namespace kelp_kit {

using Color = kelp::el::Color;

// A chroma pair: OKLab's a and b.
using Chroma = std::array<float, 2>;

struct Oklab {
  float l = 0;
  float a = 0;
  float b = 0;
};

Oklab to_oklab(const Color& c);
// The opaque colour of an OKLab triple, then given `alpha`.
Color from_oklab(const Oklab& lab, float alpha = 1.0f);
// Lightness, chroma and hue in degrees.
Color oklch(float l, float c, float hue_degrees, float alpha = 1.0f);

// Relative luminance over the linear channels.
float luminance(const Color& c);
// (max + 0.05) / (min + 0.05) of two luminances.
float contrast_ratio(float y1, float y2);

// L, a, b and alpha each interpolated from `a` to `b` by `t`.
Color oklab_mix(const Color& a, const Color& b, float t);

// The colour `fraction` of the way in lightness from `base` toward `toward`,
// with chroma `ab`, moved further toward `toward` until it reaches `ratio`
// against `base`; `toward` itself when even it falls short.
Color ensure_contrast(const Color& base, const Color& toward, Chroma ab, float fraction, float ratio);

// Four opaque colours OKLab(clamp(l0 + sign × delta, 0, 1), ab).
std::array<Color, 4> neutral_steps(Chroma ab, float l0, float sign, const std::array<float, 4>& deltas);
// One of those steps.
Color neutral_step(Chroma ab, float l0, float sign, float delta);

}  // namespace kelp_kit
