// The colour schemes of the push button's ten kinds.

#include "kelp_kit/controls/button.h"
#include "kelp_kit/theme/blend.h"
#include "kelp_kit/theme/palette.h"

namespace kelp_kit {
namespace {

// Neutral, Danger and Warning differ just in `ink`, which colours the label and the icon alike.
// The disabled opacity keeps its default of 0.5.
ButtonStyle raised(const KitTheme& t, const Color& ink) {
  return {.shadows = t.shadows.shadow_control,
          .fill = t.colors.raised_fill,
          .hover = t.colors.hover_overlay,
          .press = t.colors.press_overlay,
          .label_color = ink,
          .icon_color = ink};
}

// Leaves the fill at its default, which is transparent, so a forced hover or press shows the
// overlay colour itself.
ButtonStyle bare(const KitTheme& t, const Color& label, const Color& icon) {
  return {.hover = t.colors.hover_overlay, .press = t.colors.press_overlay, .label_color = label, .icon_color = icon};
}

// The inverse kinds: overlays and gloss top re-expressed over their fill for
// linear-light blending.
ButtonStyle inverse(const KitTheme& t, const Color& fill, const Color& ink, const Color& hover, const Color& top) {
  // `blend_over` depends on the blend flag in force when the style is built, so a style made under
  // one flag does not fit the other. The gloss bottom has alpha 0 and adds nothing under either,
  // so it is not converted.
  return {.shadows = t.shadows.shadow_control_flat,
          .fill = fill,
          .hover = blend_over(t, hover, fill),
          .press = blend_over(t, t.colors.inverse_press, fill),
          .label_color = ink,
          .icon_color = ink,
          .gloss = true,
          .gloss_top = blend_over(t, top, fill),
          .gloss_bottom = with_alpha(t.colors.ring_base, 0),
          .disabled_opacity = 0.4f};
}

}  // namespace

ButtonStyle Button::style(const KitTheme& t, ButtonKind kind) {
  const KitColors& c = t.colors;
  switch (kind) {
    case ButtonKind::Neutral:
      return raised(t, c.label);
    case ButtonKind::Danger:
      return raised(t, c.danger);
    case ButtonKind::Warning:
      return raised(t, c.warning);
    case ButtonKind::Outline: {
      // Same inks as Ghost; the border is what sets this kind apart.
      ButtonStyle s = bare(t, c.label, c.label);
      s.border = 1.0f;
      s.border_color = c.outline;
      return s;
    }
    case ButtonKind::Strong:
      return inverse(t, c.inverse_fill, c.inverse_label, c.inverse_hover, with_alpha(c.ring_base, 0.2f));
    case ButtonKind::Primary:
      return inverse(t, c.inverse_fill_alt, c.inverse_label_alt, c.inverse_hover_alt, c.inverse_ring);
    case ButtonKind::Ghost:
      return bare(t, c.label, c.label);
    case ButtonKind::Subtle:
      return bare(t, c.text_muted, c.icon_muted);
    case ButtonKind::Faint:
      return bare(t, c.text_faint, c.icon_faint);
    case ButtonKind::Inert:
      // Hover and press stay at their transparent defaults, and a disabled opacity of 1 means that
      // disabling this kind does not dim it.
      return {.border = 0.5f,
              .border_color = c.outline,
              .fill = c.layer_2,
              .label_color = c.label,
              .icon_color = c.label,
              .disabled_opacity = 1.0f};
  }
  // Reached by a value outside the enumerators, such as one cast from a number, which gets the
  // Neutral look.
  return raised(t, c.label);
}

}  // namespace kelp_kit
