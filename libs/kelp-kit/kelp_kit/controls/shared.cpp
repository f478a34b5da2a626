/*
 * The element and style helpers here take their subject by value and return the changed one, so a
 * caller moves it in and uses only the result.
 */
#include "kelp_kit/controls/shared.h"

#include <optional>

#include "kelp_kit/theme/blend.h"

namespace kelp_kit {

El apply_shadows(El el, const KitTheme& theme, std::span<const ShadowLayer> layers) {
  const std::optional<Color> hairline =
      theme.shadow_color_fn ? std::optional((*theme.shadow_color_fn)(theme.colors)) : std::nullopt;
  for (ShadowLayer layer : layers) {
    // The layer is a copy, so the caller's list keeps its own colours.
    if (hairline && layer.blur == 0.0f) layer.color = *hairline;
    el = std::move(el).shadow(layer);
  }
  return el;
}

El apply_modifiers(Modifiers modifiers, El el, bool apply) {
  if (!apply) return el;
  for (ElementModifier& modifier : modifiers) el = modifier(std::move(el));
  return el;
}

El live_overlays(El el, const Color& hover, const Color& press) {
  // Slot 0 is hover and slot 1 press; the press colour is adjusted because it is painted on top of
  // the hover colour.
  return std::move(el).further_color(0, hover).further_color(1, press_over_hover(hover, press));
}

El styled_text(std::string text, const TextStyle& style, const Color& color) {
  return El::text(std::move(text)).text_style(style).color(color);
}

TextStyle with_line_height(TextStyle style, float line_height) {
  style.line_height = line_height;
  return style;
}

}  // namespace kelp_kit
