/*
 * Turns a paint sample into a flat state, and that state into six-number values whose Euclidean
 * distances can be compared across properties. Each table row pairs such a value with a weight
 * taken from the visible rectangle, the state or both, so a change can be scaled by how much of it
 * shows. Colours are composited over black and over white, converted to toe-corrected OKLab, then
 * divided by the colour unit. The readable text is chosen by row name, separately from the values,
 * so renaming a row means changing the text lookup too.
 */
#include "kelp/motion_gate/check/painted_table.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "kelp/motion_gate/check/format.h"

namespace kelp::motion_gate::check::painted {
namespace {

// 0.08 · √2: the root mean square over the two backdrops of a ΔE of 0.08.
constexpr float kColorUnit = 0.11313708f;

// Expects linear RGB already composited onto a backdrop. Both hue axes are scaled by the ratio the
// toe applies to lightness, so chroma stays in proportion when dark colours are compressed.
std::array<float, 3> toe_oklab(float r, float g, float b) {
  const float l = std::cbrt(0.41222146f * r + 0.53633255f * g + 0.051445995f * b);
  const float m = std::cbrt(0.2119035f * r + 0.6806995f * g + 0.10739696f * b);
  const float s = std::cbrt(0.08830246f * r + 0.28171885f * g + 0.6299787f * b);
  const float L = 0.21045426f * l + 0.7936178f * m - 0.004072047f * s;
  const float A = 1.9779985f * l - 2.4285922f * m + 0.4505937f * s;
  const float B = 0.025904037f * l + 0.78277177f * m - 0.80867577f * s;
  const float lr = toe(L);
  // Black has L = 0, where the ratio would divide zero by zero; at or below 1e-4 the hue axes
  // become zero instead.
  const float scale = L > 1e-4f ? lr / L : 0.0f;
  return {lr, scale * A, scale * B};
}

PaintedValue scalar(float v) { return {v, 0, 0, 0, 0, 0}; }

float alpha_over(const el::Color& c, float bound) { return c.a > bound ? 1.0f : 0.0f; }

// A radius matters only where something draws the corner. A border needs both alpha and width,
// while text, shadow and outline do not count.
bool corner_shows(const PaintedState& p) {
  return p.fill.a > 0.02f || (p.border.a > 0.02f && p.border_width > 0) || p.gradient_from.a > 0.02f ||
         p.backdrop_blur > 0;
}

// Shares the floor of 16 with area_weight but does not grow with size: 4×4 gives 1, 3×5 gives 0.
float big_enough(const VisibleRect& r) { return r.w * r.h >= 16 ? 1.0f : 0.0f; }

// Averages the ends after conversion, so one end moving by a distance of 1 while the other rests
// counts as 0.5.
PaintedValue gradient_value(const PaintedState& p) {
  const PaintedValue a = color_value(p.gradient_from), b = color_value(p.gradient_to);
  PaintedValue mean{};
  for (std::size_t k = 0; k < mean.size(); ++k) mean[k] = (a[k] + b[k]) / 2;
  return mean;
}

// The last slot marks presence: an effect whose four parameters are all zero is still a distance
// of 2 from no effect.
PaintedValue effect_value(const PaintedState& p) {
  if (!p.has_effect) return {};
  const auto& e = p.effect_params;
  return {2 * e[0], 2 * e[1], 2 * e[2], 2 * e[3], 0, 2};
}

PaintedValue image_value(const PaintedState& p) {
  return p.kind == PaintedKind::image ? image_vector(p.image_id, p.image_version) : PaintedValue{};
}

std::string color_text(const el::Color& c) {
  const std::array<std::uint8_t, 4> b = el::to_srgb8(c);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "#";
  for (const std::uint8_t v : b) out += {kHex[v >> 4], kHex[v & 15]};
  return out;
}

}  // namespace

// A null sample yields the default state, whose kind is absent. `unchecked` is not set here and
// keeps its default of 0, so every row starts out checked.
PaintedState painted_state(const PaintedSample& sample) {
  if (!sample) return {};
  const paint_probe::PaintSample& s = *sample;
  return {
      .kind = s.pixels ? PaintedKind::image : PaintedKind::painted,
      .image_id = s.pixels ? s.pixels->first : 0,
      .image_version = s.pixels ? s.pixels->second : 0,
      .fill = s.fill,
      .border = s.border,
      .text_color = s.text,
      .shadow = s.shadow,
      .gradient_from = s.gradient_start,
      .outline = s.outline,
      .gradient_to = s.gradient_end,
      .hover = s.hover,
      .press = s.press,
      .has_effect = s.effect.has_value(),
      .effect_params = s.effect.value_or(std::array<float, 4>{}),
      .radius = s.radius,
      .border_width = s.border_width,
      .blur = s.blur,
      .backdrop_blur = s.backdrop_blur,
      // The probe records how far the shadow reaches past the box, its blur included.
      .shadow_blur = s.shadow_extent,
      // Later nodes of the flat list paint on top of earlier ones.
      .z = s.index,
      .intent = s.marker_flags,
      .instant = s.instant,
  };
}

// Maps 0 to 0 and 1 to 1, and lowers dark values in between. The max keeps the square root defined
// if rounding leaves the lightness slightly below zero.
float toe(float lightness) {
  const float x = 1.1708738f * lightness - 0.206f;
  return (x + std::sqrt(std::max(0.0f, x * x + 0.14050485f * lightness))) / 2;
}

// Two backdrops make alpha measurable: an opaque colour gives two equal halves, while a fully
// clear one reads as black and then as white whatever its RGB. Opaque black to white differs by 1
// in both halves, giving √2 / 0.1131 = 12.5; clear to black differs in one half only, giving 8.84.
PaintedValue color_value(const el::Color& c) {
  const float over_white = 1 - c.a;
  const std::array<float, 3> dark = toe_oklab(c.r * c.a, c.g * c.a, c.b * c.a);
  const std::array<float, 3> light =
      toe_oklab(c.r * c.a + over_white, c.g * c.a + over_white, c.b * c.a + over_white);
  return {dark[0] / kColorUnit,  dark[1] / kColorUnit,  dark[2] / kColorUnit,
          light[0] / kColorUnit, light[1] / kColorUnit, light[2] / kColorUnit};
}

float area_weight(float area) {
  // Written as a negated comparison so that NaN also weighs 0.
  if (!(area >= 16)) return 0;
  // The fourth root keeps large elements from drowning small ones. The bounds are met at areas of
  // 100 (0.5) and 62500 (2.5), so the weight jumps from 0 to 0.5 at 16 and stays flat up to 100.
  return std::clamp(std::pow(area / 1600.0f, 0.25f), 0.5f, 2.5f);
}

// Hashes the pair into a repeatable pseudo-random point: an unchanged image has distance 0, and a
// new version lands elsewhere. Overflow in the unsigned arithmetic wraps by design of the type.
PaintedValue image_vector(std::uint64_t id, std::uint64_t version) {
  constexpr std::uint64_t kMix = 0xff51afd7ed558ccdull;
  const std::uint64_t x0 = (id * 31 + version) ^ 0x9e3779b97f4a7c15ull;
  std::uint64_t h = (x0 ^ (x0 >> 33)) * kMix;
  PaintedValue v{};
  for (std::size_t k = 0; k < v.size(); ++k) {
    if (k > 0) {
      const std::uint64_t t = h ^ (h >> 29);
      h = (t ^ (t >> 33)) * kMix;
    }
    // The top 24 bits fit a float exactly; they are scaled to -1 up to just under 1, then divided
    // by 1.41.
    v[k] = (2.0f * static_cast<float>(h >> 40) * 0x1p-24f - 1.0f) / 1.41f;
  }
  return v;
}

float distance(const PaintedValue& a, const PaintedValue& b) {
  float sum = 0;
  for (std::size_t k = 0; k < a.size(); ++k) sum += (a[k] - b[k]) * (a[k] - b[k]);
  return std::sqrt(sum);
}

// Row order matters, because bit k of `unchecked` refers to row k and callers may index rows
// directly, with fill at 0. Outlines are weighed as a band 2 wide around the box, and neither they
// nor borders count for more than the box area before the factor of 6.
const std::array<PaintedProperty, 13> PROPERTIES{{
    {"fill", [](const PaintedState& p) { return color_value(p.fill); },
     [](const PaintedState&, const VisibleRect& r) { return area_weight(r.w * r.h); }},
    {"border", [](const PaintedState& p) { return color_value(p.border); },
     [](const PaintedState& p, const VisibleRect& r) {
       // Thin borders are weighed as if 1 wide. A 100×100 box with a 0.5 border gives 2 · 200 · 1
       // = 400, times 6 is 2400, for a weight of about 1.11.
       return area_weight(6 * std::min(r.w * r.h, 2 * (r.w + r.h) * std::max(p.border_width, 1.0f)));
     }},
    {"text-color", [](const PaintedState& p) { return color_value(p.text_color); },
     [](const PaintedState&, const VisibleRect& r) { return area_weight(0.4f * r.w * r.h); }},
    {"shadow", [](const PaintedState& p) { return color_value(p.shadow); },
     [](const PaintedState&, const VisibleRect& r) { return area_weight(0.5f * r.w * r.h); }},
    {"gradient", gradient_value, [](const PaintedState&, const VisibleRect& r) { return area_weight(r.w * r.h); }},
    {"outline", [](const PaintedState& p) { return color_value(p.outline); },
     [](const PaintedState&, const VisibleRect& r) { return area_weight(6 * std::min(r.w * r.h, 4 * (r.w + r.h))); }},
    {"radius", [](const PaintedState& p) { return scalar(p.radius / 3); },
     [](const PaintedState& p, const VisibleRect&) { return corner_shows(p) ? 1.0f : 0.0f; }},
    {"border-width", [](const PaintedState& p) { return scalar(p.border_width); },
     [](const PaintedState& p, const VisibleRect&) { return alpha_over(p.border, 0.05f); }},
    {"blur", [](const PaintedState& p) { return scalar(p.blur * 0.5f); },
     [](const PaintedState&, const VisibleRect&) { return 1.0f; }},
    {"backdrop-blur", [](const PaintedState& p) { return scalar(p.backdrop_blur * 0.25f); },
     [](const PaintedState&, const VisibleRect&) { return 1.0f; }},
    {"shadow-blur", [](const PaintedState& p) { return scalar(p.shadow_blur * 0.25f); },
     [](const PaintedState& p, const VisibleRect&) { return alpha_over(p.shadow, 0.05f); }},
    {"effect", effect_value, [](const PaintedState&, const VisibleRect& r) { return big_enough(r); }},
    {"image", image_value, [](const PaintedState&, const VisibleRect& r) { return big_enough(r); }},
}};

// Prints the recorded fields, not the scaled values: a radius of 6.3 reads "6.3", not 2.1.
// "z-order" has text here although it has no row in the table.
std::string value_text(const PaintedState& p, std::string_view name) {
  if (name == "fill") return color_text(p.fill);
  if (name == "border") return color_text(p.border);
  if (name == "text-color") return color_text(p.text_color);
  if (name == "shadow") return color_text(p.shadow);
  if (name == "outline") return color_text(p.outline);
  if (name == "gradient") return color_text(p.gradient_from);
  if (name == "radius") return fixed(p.radius, 1);
  if (name == "border-width") return fixed(p.border_width, 1);
  if (name == "blur") return fixed(p.blur, 1);
  if (name == "backdrop-blur") return fixed(p.backdrop_blur, 1);
  if (name == "shadow-blur") return fixed(p.shadow_blur, 1);
  if (name == "effect") {
    if (!p.has_effect) return "none";
    const auto& e = p.effect_params;
    return "[" + fixed(e[0], 2) + " " + fixed(e[1], 2) + " " + fixed(e[2], 2) + " " + fixed(e[3], 2) + "]";
  }
  if (name == "image") return p.kind == PaintedKind::image ? "#" + std::to_string(p.image_id) + "." + std::to_string(p.image_version) : "none";
  if (name == "z-order") return std::to_string(p.z);
  return {};
}

}  // namespace kelp::motion_gate::check::painted
