/*
 * Adapts translucent colours to the way the window blends, and flattens one colour onto another.
 * The thread's sRGB-blend flag is read at the time of each blending call, so a stored result fits
 * only the flag value it was made under.
 */
#include "kelp_kit/theme/blend.h"

#include <algorithm>

#include "kelp_motion/color.h"

namespace kelp_kit {

Color blend_over(const Color& c, const Color& backdrop) {
  if (kelp::el::color::srgb_blend_flag()) return c;
  return kelp::el::color::alpha_for_linear_blend(c, backdrop);
}

Color blend_over(const KitTheme& theme, const Color& c, const Color& backdrop) {
  if (!theme.surface_color) return c;
  return blend_over(c, backdrop);
}

Color KitTheme::translucent(Color color, float alpha) const {
  color.a = alpha;
  if (!surface_color) return color;
  return blend_over(color, *surface_color);
}

Color composite_over(const Color& over, const Color& under) {
  const float alpha = over.a + under.a * (1.0f - over.a);
  // Guards the division by `alpha` in `channel`; the negated test also catches NaN.
  if (!(alpha > 0.0f)) return {};
  const bool encoded = kelp::el::color::srgb_blend_flag();
  auto channel = [&](float o, float u) {
    const float oe = encoded ? kelp_motion::color::encode_srgb(o) : o;
    const float ue = encoded ? kelp_motion::color::encode_srgb(u) : u;
    const float mixed = (oe * over.a + ue * under.a * (1.0f - over.a)) / alpha;
    return encoded ? kelp_motion::color::decode_srgb(mixed) : mixed;
  };
  return {channel(over.r, under.r), channel(over.g, under.g), channel(over.b, under.b), alpha};
}

Color press_over_hover(const Color& hover, const Color& press) {
  Color out = press;
  // Solves source-over for the press alpha: hover 0.05 and press 0.08 give 0.03 / 0.95, about
  // 0.0316, which over the hover layer adds up to 0.08 again. A nearly opaque hover skips this,
  // since the divisor would approach zero.
  if (hover.a < 0.999f) out.a = std::clamp((press.a - hover.a) / (1.0f - hover.a), 0.0f, 1.0f);
  return out;
}

}  // namespace kelp_kit
