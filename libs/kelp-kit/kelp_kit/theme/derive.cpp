// A theme derived from three seed colours: the neutral layers are lightness
// steps in OKLab from the background, the muted texts are searched for their
// contrast, the status colours are mixed toward the background, and the
// translucent text colours are re-expressed for linear-light blending.

#include <cmath>

#include "kelp_kit/theme/blend.h"
#include "kelp_kit/theme/kit_theme.h"
#include "kelp_kit/theme/palette.h"

namespace kelp_kit {
namespace {

// What every seed-derived colour is computed from.
struct Neutrals {
  bool dark = false;
  float sign = -1;  // lightness steps go down in light themes, up in dark ones
  Chroma ab{};      // the chroma of the more chromatic seed
  float l0 = 0;     // the background's lightness, at least 0.145 in dark themes
  Color n0;         // the background re-made from l0 and ab

  Color step(float light_delta, float dark_delta) const {
    return neutral_step(ab, l0, sign, dark ? dark_delta : light_delta);
  }
};

float chroma_length(const Oklab& lab) { return std::hypot(lab.a, lab.b); }

Neutrals neutrals_of(const ThemeSeeds& seeds, bool dark) {
  const Oklab b = to_oklab(seeds.background);
  const Oklab t = to_oklab(seeds.text);
  const Oklab& chromatic = chroma_length(t) > chroma_length(b) ? t : b;
  const Chroma ab{chromatic.a, chromatic.b};
  const float l0 = dark && b.l < 0.145f ? 0.145f : b.l;
  return {.dark = dark, .sign = dark ? 1.0f : -1.0f, .ab = ab, .l0 = l0, .n0 = from_oklab({l0, ab[0], ab[1]})};
}

Color focus_color(const FocusRingSource& source, const ThemeSeeds& seeds, bool dark) {
  struct Resolve {
    const ThemeSeeds& seeds;
    bool dark;
    Color operator()(focus_ring::Auto) const { return oklch(dark ? 0.70f : 0.58f, 0.15f, 264); }
    Color operator()(focus_ring::Accent) const { return seeds.accent; }
    Color operator()(focus_ring::Text) const { return seeds.text; }
    Color operator()(const focus_ring::Custom& c) const { return c.color; }
  };
  return std::visit(Resolve{seeds, dark}, source);
}

// The status colours: the strong one kept, the soft one and the border mixed
// from the background toward it.
void derive_status(Color& soft, const Color& strong, Color& border, const Color& n0) {
  soft = oklab_mix(n0, strong, 0.12f);
  border = oklab_mix(n0, strong, 0.35f);
}

// The track of an off switch, whose edge is all that tells the switch from the surface
// it sits on: the lightest step toward the text that keeps it readable there. The
// track's sheen, a fifth of white toward its foot, takes contrast away over a light
// surface, so a light theme's track keeps more than the 3:1 that its foot must show.
Color off_track(const Color& background, const Color& text, const Neutrals& n) {
  return ensure_contrast(background, text, n.ab, 0.0f, n.dark ? 3.0f : 4.5f);
}

void derive_colors(KitColors& c, const ThemeSeeds& seeds, const Neutrals& n, const Color& focus) {
  const Color& B = seeds.background;
  const Color& T = seeds.text;
  const Color& A = seeds.accent;
  // T with a nominal alpha, re-expressed over the background for linear blending.
  auto text_at = [&](float light_alpha, float dark_alpha) {
    return blend_over(with_alpha(T, n.dark ? dark_alpha : light_alpha), B);
  };
  const std::array<Color, 4> layers = neutral_steps(
      n.ab, n.l0, n.sign, n.dark ? std::array{0.04f, 0.07f, 0.10f, 0.13f} : std::array{0.02f, 0.045f, 0.065f, 0.10f});
  const Color muted = ensure_contrast(B, T, n.ab, n.dark ? 0.72f : 0.57f, 4.5f);
  const Color faint = ensure_contrast(B, T, n.ab, n.dark ? 0.54f : 0.36f, 3.0f);

  derive_status(c.success_soft, c.success, c.success_border, n.n0);
  derive_status(c.warning_soft, c.warning, c.warning_border, n.n0);
  derive_status(c.danger_soft, c.danger, c.danger_border, n.n0);
  derive_status(c.info_soft, c.info, c.info_border, n.n0);

  c.background = c.surface = c.canvas = B;
  c.layer_1 = layers[0];
  c.layer_2 = layers[1];
  c.layer_3 = layers[2];
  c.layer_4 = off_track(B, T, n);
  c.text = c.inverse_fill = c.inverse_fill_alt = c.label = c.label_strong = T;
  c.text_3 = c.text_4 = c.text_5 = c.dialog_title = c.thumb = c.thumb_2 = T;
  c.raised_fill = c.layer_1b = c.dialog_fill = c.control_fill_raised = n.step(0.02f, 0.04f);
  c.accent = c.accent_2 = c.accent_3 = A;
  c.inverse_hover_alt = with_alpha(B, 0.12f);
  c.inverse_hover = with_alpha(B, 0.10f);
  c.inverse_press = with_alpha(B, 0.20f);
  c.inverse_label_alt = c.background_2 = c.background_3 = c.inverse_label = B;
  c.background_4 = c.background_5 = c.background_6 = c.background_7 = B;
  c.text_muted = c.icon_muted = c.text_muted_2 = c.text_muted_3 = muted;
  c.text_faint = c.icon_faint = c.text_faint_2 = faint;
  c.outline = text_at(0.08f, 0.08f);
  c.hairline = text_at(0.10f, 0.11f);
  c.outline_strong = text_at(0.20f, 0.20f);
  c.focus_ring = focus;
  c.hover_overlay = c.control_hover = text_at(0.05f, 0.06f);
  c.press_overlay = text_at(0.08f, 0.10f);
  c.control_fill = c.control_track = n.step(0.045f, 0.07f);
  c.layer_3b = n.step(0.065f, 0.10f);
  c.control_border = n.step(0.12f, 0.12f);
  c.control_border_strong = n.step(0.26f, 0.26f);
  c.control_mark_off = n.step(0.28f, 0.28f);
  c.control_track_off = n.step(0.10f, 0.10f);
  c.layer_5 = n.step(0.18f, 0.20f);
}

// Drops take the derived drop colour; zero-blur hairlines take `hairline`.
void recolor_shadows(KitShadows& s, const Color& hairline, bool dark) {
  const Color drop{0, 0, 0, dark ? 0.30f : 0.12f};
  for (ShadowList* list : {&s.shadow_xs, &s.shadow_sm, &s.shadow_md, &s.shadow_control, &s.shadow_control_flat,
                           &s.shadow_thin, &s.shadow_none, &s.shadow_none_2, &s.shadow_soft, &s.shadow_thumb,
                           &s.shadow_none_3}) {
    for (ShadowLayer& layer : *list) layer.color = layer.blur != 0 ? drop : hairline;
  }
}

}  // namespace

KitTheme KitTheme::derive(const ThemeSeeds& seeds, const FocusRingSource& focus) {
  const bool dark = luminance(seeds.text) > luminance(seeds.background);
  KitTheme theme = base(dark);
  const Neutrals n = neutrals_of(seeds, dark);
  derive_colors(theme.colors, seeds, n, focus_color(focus, seeds, dark));
  recolor_shadows(theme.shadows, theme.colors.hairline, dark);
  theme.shadow_color_fn = [](const KitColors& c) { return c.hairline; };
  theme.surface_color = seeds.background;
  return theme;
}

}  // namespace kelp_kit
