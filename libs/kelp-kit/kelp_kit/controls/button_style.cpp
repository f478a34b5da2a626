/*
 * Puts a resolved look on a button element, either painted in for a forced state or left to the
 * runtime for a live one.
 */
#include "kelp_kit/controls/button_style.h"

#include "kelp/el/paint.h"
#include "kelp_kit/theme/blend.h"

namespace kelp_kit {
namespace {

// Focus, Normal and Disabled fall through to the plain fill.
Color static_fill(const ButtonStyle& style, ControlState state) {
  if (state == ControlState::Hover) return composite_over(style.hover, style.fill);
  if (state == ControlState::Pressed) return composite_over(style.press, style.fill);
  return style.fill;
}

}  // namespace

El decorate_button(El el, const ButtonStyle& style, ControlState state, bool interactive, const KitTheme& theme) {
  const Color ring = theme.colors.focus_ring;
  el = std::move(el)
           .interaction_flag(state != ControlState::Disabled && interactive)
           .interaction_values(ring, 2, 2.5f)
           .background(static_fill(style, state));
  el = apply_shadows(std::move(el), theme, style.shadows);
  if (style.gloss) el = std::move(el).gradient(style.gloss_top, style.gloss_bottom);
  if (style.border) {
    // Added after the look's own shadows, which makes the border the last layer in the list.
    el = std::move(el).shadow(
        {.x = 0, .y = 0, .blur = 0, .spread = *style.border, .color = style.border_color, .inset = true});
  }
  if (!interactive) return el;
  if (state == ControlState::Focus) el.decor_mut().outline = kelp::el::Outline{.color = ring, .width = 2, .offset = 2.5f};
  // Forced hover and press already have their overlay mixed into the background, so handing the
  // overlays over there as well would count them twice.
  if (state == ControlState::Normal) el = live_overlays(std::move(el), style.hover, style.press);
  return el;
}

}  // namespace kelp_kit
