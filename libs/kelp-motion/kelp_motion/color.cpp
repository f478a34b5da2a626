/*
 * Converts colours between linear or sRGB-encoded channels and premultiplied OKLab lanes, and
 * gives the tolerance for each kind of value. Writing goes through linear_to_oklab and then
 * multiplies by alpha; reading checks the lane count, divides by alpha and cubes back to linear
 * light. The two readers share that path but differ in how they treat alpha and in whether they
 * encode the result.
 */
#include "kelp_motion/color.h"

#include <cmath>
#include <cstdio>

#include "base/fatal.h"

namespace kelp_motion {

std::string debug_node(NodeId id) { return "NodeId(" + std::to_string(id) + ")"; }
std::string debug_prop(PropId id) { return "PropId(" + std::to_string(id) + ")"; }

float tolerance(ValueKind kind, float scale) {
  switch (kind) {
    case ValueKind::Point:
    case ValueKind::Blur:
    case ValueKind::Length:
    case ValueKind::FreeLength:
      // A larger scale tightens the tolerance, so scale 2 gives 1/256; a scale below 1, or NaN,
      // counts as 1.
      return 1.0f / (128.0f * (scale > 1.0f ? scale : 1.0f));
    case ValueKind::Ratio:
    case ValueKind::Turn:
    case ValueKind::Presence:
      return 0.00001f;
    case ValueKind::Fraction:
    case ValueKind::Color:
      return 1.0f / 1024.0f;
    case ValueKind::Trim:
      return 0.0001f;
  }
  return 0.00001f;
}

namespace color {
namespace {

struct Linear {
  float r, g, b;
};

// Runs before the lanes are read, since indexing a span is not guaranteed to check its bounds.
void check_lanes(std::span<const float> lanes) {
  if (lanes.size() < 4) {
    base::fatal("index out of bounds: the len is " + std::to_string(lanes.size()) + " but the index is 3");
  }
}

// Premultiplied lanes divided by `alpha` and taken from OKLab to linear light,
// without clamping.
Linear oklab_to_linear(std::span<const float> lanes, float alpha) {
  const float l = lanes[0] / alpha;
  const float a = lanes[1] / alpha;
  const float b = lanes[2] / alpha;
  float l_ = l + 0.3963377774f * a + 0.2158037573f * b;
  float m_ = l - 0.1055613458f * a - 0.0638541728f * b;
  float s_ = l - 0.0894841775f * a - 1.2914855480f * b;
  // Cubing undoes the cube roots taken in linear_to_oklab.
  l_ = l_ * l_ * l_;
  m_ = m_ * m_ * m_;
  s_ = s_ * s_ * s_;
  return {.r = 4.0767416621f * l_ - 3.3077115913f * m_ + 0.2309699292f * s_,
          .g = -1.2684380046f * l_ + 2.6097574011f * m_ - 0.3413193965f * s_,
          .b = -0.0041960863f * l_ - 0.7034186147f * m_ + 1.7076147010f * s_};
}

// NaN fails both comparisons and so becomes 0.
float clamp_unit(float v) { return v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f; }

}  // namespace

// Negative input takes the straight segment, so pow is not given a negative base, which would
// yield NaN.
float encode_srgb(float c) { return c <= 0.0031308f ? 12.92f * c : 1.055f * std::pow(c, 0.41666666f) - 0.055f; }

float decode_srgb(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

std::array<float, 3> linear_to_oklab(float r, float g, float b) {
  const float l = 0.41222146f * r + 0.53633255f * g + 0.051445995f * b;
  const float m = 0.2119035f * r + 0.6806995f * g + 0.10739696f * b;
  const float s = 0.08830246f * r + 0.28171885f * g + 0.6299787f * b;
  // cbrt accepts negative input, so a colour outside the gamut still gets finite lanes.
  const float l_ = std::cbrt(l);
  const float m_ = std::cbrt(m);
  const float s_ = std::cbrt(s);
  return {0.21045426f * l_ + 0.7936178f * m_ - 0.004072047f * s_,
          1.9779985f * l_ - 2.4285922f * m_ + 0.4505937f * s_,
          0.025904037f * l_ + 0.78277177f * m_ - 0.80867577f * s_};
}

std::array<float, 3> to_oklab(float r, float g, float b) {
  return linear_to_oklab(decode_srgb(r), decode_srgb(g), decode_srgb(b));
}

std::array<float, 4> lanes_linear(const Color& c) {
  const auto lab = linear_to_oklab(c.r, c.g, c.b);
  // White at alpha 0.5 becomes lanes of about (0.5, 0, 0, 0.5).
  return {lab[0] * c.a, lab[1] * c.a, lab[2] * c.a, c.a};
}

std::array<float, 4> lanes_srgb(const Color& c) {
  const auto lab = to_oklab(c.r, c.g, c.b);
  return {lab[0] * c.a, lab[1] * c.a, lab[2] * c.a, c.a};
}

Color from_oklab_linear(std::span<const float> lanes) {
  check_lanes(lanes);
  const float alpha = clamp_unit(lanes[3]);
  if (alpha <= 0.000001f) return {};
  const Linear lin = oklab_to_linear(lanes, alpha);
  return {clamp_unit(lin.r), clamp_unit(lin.g), clamp_unit(lin.b), alpha};
}

}  // namespace color

namespace value {

// Divides by the alpha as stored and caps it only in the result: lanes (2, 0, 0, 2) come back to
// lightness 1, while from_oklab_linear would divide by 1 and see lightness 2 before clamping its
// channels.
Color from_oklab(std::span<const float> lanes) {
  color::check_lanes(lanes);
  const float alpha = lanes[3];
  if (alpha <= 0.000001f) return {};
  const color::Linear lin = color::oklab_to_linear(lanes, alpha);
  // Channels are clamped before encoding, so the transfer curve gets input within 0..1.
  return {color::encode_srgb(color::clamp_unit(lin.r)), color::encode_srgb(color::clamp_unit(lin.g)),
          color::encode_srgb(color::clamp_unit(lin.b)), alpha < 1.0f ? alpha : 1.0f};
}

}  // namespace value
}  // namespace kelp_motion
