/*
 * Stateless arithmetic for painting: a bordered box becomes a plain fill, two optional quads are
 * compared, and a distance becomes a fade length with its ramp point.
 */
#include "kelp/text/paint/box_fill.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace kelp::text::paint {

draw::Instance inner_fill(const draw::Instance& box, bool inset_allowed) {
  const auto& p = box.params;
  bool kind4 = p.y == 4.0f;
  bool uv_zero = box.uv.x == 0 && box.uv.y == 0 && box.uv.z == 0 && box.uv.w == 0;
  bool eligible = inset_allowed && (kind4 || uv_zero);
  // Border alpha is judged relative to the box's opacity, so 0.5 under an opacity of 0.5 counts as
  // opaque; the lower bound keeps the divisions below from dividing by zero.
  float o = std::clamp(p.w, 0.000001f, 1.0f);
  bool opaque = box.border.w / o > 0.999f && (!kind4 || box.uv.w / o > 0.999f);
  bool rounded = box.radii.x != 0 || box.radii.y != 0 || box.radii.z != 0 || box.radii.w != 0;
  draw::Instance out = box;
  if (eligible && opaque && rounded) {
    float h = p.x / 2;
    out.rect = {box.rect.x + h, box.rect.y + h, std::max(box.rect.z - 2 * h, 0.0f), std::max(box.rect.w - 2 * h, 0.0f)};
    // The radius shrinks in magnitude and keeps its sign: with h = 2, -8 becomes -6.
    auto shrink = [h](float r) { return std::copysign(std::max(std::fabs(r) - h, 0.0f), r); };
    out.radii = {shrink(box.radii.x), shrink(box.radii.y), shrink(box.radii.z), shrink(box.radii.w)};
  }
  out.border = {};
  out.params = {0, 0, p.z, p.w};
  out.uv = {};
  return out;
}

bool fade_changed(const OptionalQuad& a, const OptionalQuad& b) {
  // A quad present on one side only is a change, whatever its values.
  if ((a.present & b.present) == 0) return a.present != 0 || b.present != 0;
  for (int i = 0; i < 4; ++i) {
    if (std::fabs(a.values[i] - b.values[i]) > 0.5f) return true;
  }
  return false;
}

std::pair<float, float> fade_alpha(std::uint64_t spec, float v, double x, float b) {
  bool direct = (spec >> 32) & 1;
  bool linear = (spec >> 40) & 1;
  float width = std::bit_cast<float>(static_cast<std::uint32_t>(spec));
  if (direct) {
    float product = b * static_cast<float>(std::max(x, 0.0));
    float length = std::isnan(product) ? v : std::min(v, product);
    return {linear ? -length : length, 0.0f};
  }
  float w = width > 0 ? width : 15.0f;
  auto f = static_cast<float>(std::clamp(x / w, 0.0, 1.0));
  // Negative zero keeps the sign that marks a linear fade even at zero length.
  if (f == 0 || v <= 0) return {linear ? -0.0f : 0.0f, 0.0f};
  if (f == 1) return {linear ? -v : v, 0.0f};
  if (linear) {
    // The cap on q holds the length to about 200 times v as f nears 0.
    float q = std::min(1 - f, 0.995f);
    return {-(v / (1 - q)), q};
  }
  // Closed-form inverse of smoothstep: q solves q * q * (3 - 2q) = 1 - f, so f = 0.5 gives q = 0.5
  // and a length of 2v.
  float s = std::clamp(2 * f - 1, -1.0f, 1.0f);
  float q = std::clamp(0.5f + std::sin(std::asin(s) / -3.0f), 0.0f, 0.995f);
  return {v / (1 - q), q};
}

}  // namespace kelp::text::paint
