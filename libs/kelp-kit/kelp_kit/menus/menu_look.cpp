/*
 * Turns a theme into the set of colours, sizes and text styles of one of two menu looks, and sizes
 * heading and item boxes to match. A caller picks the look once with menu_look and passes it on to
 * the box functions, which branch on its `framed` flag. The look points at the theme's shadow
 * list, so the theme must outlive it.
 */
#include "kelp_kit/menus/menu_look.h"

#include <utility>

#include "kelp_kit/theme/blend.h"

namespace kelp_kit {
namespace {

// Fixed height of normal headings and one-line items, and the minimum for items with a
// description.
constexpr float kMenuRowHeight = 28;

// Alpha is replaced, not scaled. With a surface colour the half-transparent border is blended over
// it; without one it stays translucent.
Color menu_frame_border(const KitTheme& t) {
  Color c = t.colors.layer_5;
  c.a = 0.5f;
  if (!t.surface_color) return c;
  return blend_over(c, *t.surface_color);
}

// The disabled label colour equals the live one, as this look shows disabled items by lower
// opacity.
MenuLook normal_menu_look(const KitTheme& t) {
  const KitColors& c = t.colors;
  const KitTextStyles& s = t.text_styles;
  return {.framed = false,
          .panel_fill = c.layer_1,
          .panel_radius = 6,
          .panel_border = std::nullopt,
          .shadows = &t.shadows.shadow_sm,
          .rows_padding = 2,
          .separator = c.outline,
          .section_style = s.small_strong,
          .section_color = c.text_faint,
          .item_radius = 4,
          .label_style = s.body_tight,
          .label_color = c.label,
          .disabled_label_color = c.label,
          .description_style = s.small,
          .description_color = c.text_faint,
          .icon_color = c.label_strong,
          .highlight = c.hover_overlay,
          .chevron = c.text_faint,
          .danger = c.danger};
}

// Both radii come from the theme here, and disabled labels have a colour of their own.
MenuLook framed_menu_look(const KitTheme& t) {
  const KitColors& c = t.colors;
  const KitTextStyles& s = t.text_styles;
  return {.framed = true,
          .panel_fill = c.layer_1b,
          .panel_radius = t.radii[2],
          .panel_border = menu_frame_border(t),
          .shadows = &t.shadows.shadow_soft,
          .rows_padding = 4,
          .separator = c.control_border,
          .section_style = s.caption_strong,
          .section_color = c.text_muted_2,
          .item_radius = t.radii[1],
          .label_style = s.relaxed_strong,
          .label_color = c.text_4,
          .disabled_label_color = c.text_muted_2,
          .description_style = s.caption,
          .description_color = c.text_muted_2,
          .icon_color = c.text_muted_3,
          .highlight = c.layer_3b,
          .chevron = c.text_muted_3,
          .danger = c.danger};
}

}  // namespace

MenuLook menu_look(const KitTheme& theme, bool framed) {
  return framed ? framed_menu_look(theme) : normal_menu_look(theme);
}

El menu_section_box(El el, const MenuLook& look) {
  if (look.framed) return std::move(el).padding_x(8).padding_y(4);
  return std::move(el).height(kMenuRowHeight).padding_x(12);
}

// Only the normal look uses `with_description`; the framed box has no set height, so it can grow
// anyway.
El menu_item_box(El el, const MenuLook& look, bool with_description) {
  if (look.framed) return std::move(el).padding_x(8).padding_y(4);
  el = std::move(el).padding_left(12).padding_right(6);
  if (!with_description) return std::move(el).height(kMenuRowHeight);
  return std::move(el).min_height(kMenuRowHeight).padding_y(6);
}

}  // namespace kelp_kit
