/*
 * Builds the closed face of a combobox as one element from a by-value config and the theme,
 * keeping nothing between calls. The view settles the shown text and its colour first, puts role,
 * key, label and value on the root, then hands both to the compact or the field builder, which
 * adds the look, the value text and the chevron. The field builder ends by choosing between a
 * fixed ring and the shadows. Disabled dimming and the caller's modifier come last and exclude
 * each other.
 */
#include "kelp_kit/menus/combobox.h"

#include "kelp/el/paint.h"
#include "kelp_kit/text_box/flex_style.h"
#include "kelp_kit/theme/blend.h"

namespace kelp_kit {
namespace {

constexpr float kComboboxChevron = 16;

struct ComboboxText {
  std::string text;
  Color color;
};

// Copies the text rather than moving it, since the view still reads `selected` and `placeholder`
// afterwards. Without `mark_invalid` an invalid "USB" keeps the label colour.
ComboboxText combobox_text(Combobox& c, const KitTheme& t) {
  const bool disabled = c.state == ControlState::Disabled;
  const bool marked = c.invalid && !disabled && t.mark_invalid;
  const Color color = marked ? t.colors.danger : (c.selected ? t.colors.label : t.colors.text_faint);
  return {.text = c.selected ? *c.selected : c.placeholder, .color = color};
}

El combobox_chevron(const Combobox& c, const KitTheme& t) {
  const KitIcon& icon = c.open ? *t.icons.icon_chevron_up : *t.icons.icon_chevron_down;
  return El::icon(icon.drawing, kComboboxChevron).key("chevron").color(t.colors.icon_muted).a11y_hidden();
}

El combobox_compact(El el, ComboboxText text, const Combobox& c, const KitTheme& t) {
  // The 16 line height plus 4 above and 4 below makes up the height of 24.
  el = std::move(el)
           .interaction_flag_pair()
           .height(24)
           .padding_left(8)
           .padding_right(4)
           .padding_y(4)
           .gap(4)
           .radius(t.radii[1])
           .child(styled_text(std::move(text.text), with_line_height(t.text_styles.body_strong, 16), text.color)
                      .key("value")
                      .truncate()
                      .a11y_hidden())
           .child(combobox_chevron(c, t));
  // Open is tested before the state, so an open face takes the hover fill even when pressed or
  // disabled.
  if (c.open || c.state == ControlState::Hover) return std::move(el).background(t.colors.hover_overlay);
  if (c.state == ControlState::Pressed) return std::move(el).background(t.colors.press_overlay);
  if (c.state == ControlState::Disabled) return el;
  return live_overlays(std::move(el), t.colors.hover_overlay, t.colors.press_overlay);
}

// The field's ring: red while invalid, the focus colour while forced
// focused and closed, else the shadows and the live focus ring.
El combobox_field_decoration(El el, const Combobox& c, const KitTheme& t) {
  const bool disabled = c.state == ControlState::Disabled;
  // Consumes `el`, so a caller of this lambda must return its result at once.
  const auto ring = [&](const Color& color) {
    el.decor_mut().outline = kelp::el::Outline{.color = color, .width = 1, .offset = -1};
    return std::move(el).interaction_flag_pair();
  };
  // Does not ask `mark_invalid`, unlike the text colour: an invalid field gets its ring under
  // either setting.
  if (c.invalid && !disabled) return ring(t.colors.danger);
  if (c.state == ControlState::Focus && !c.open) return ring(t.colors.focus_ring);
  const ShadowList& shadows = t.shadows.shadow_none_3.empty() ? t.shadows.shadow_control : t.shadows.shadow_none_3;
  el = apply_shadows(std::move(el), t, shadows);
  if (c.open) return std::move(el).interaction_flag_pair();
  el = std::move(el).interaction_values(t.colors.focus_ring, 1, -1);
  if (c.state == ControlState::Normal) el = std::move(el).further_color(0, t.colors.hover_overlay);
  return el;
}

El combobox_field(El el, ComboboxText text, const Combobox& c, const KitTheme& t) {
  // A forced state is drawn into the background itself; the overlay is blended over the surface
  // because the field, unlike the compact look, has a fill of its own.
  const bool lit = c.open || c.state == ControlState::Hover;
  El value = grow_from_content(El::group().key("value").padding_left(8).a11y_hidden())
                 .child(styled_text(std::move(text.text), t.text_styles.body_tight, text.color).truncate());
  // The 16 point glyph sits centred in 20, leaving 2 on each side; with the right padding of 6 it
  // ends 8 from the edge, like the text's left padding.
  El chevron = El::group()
                   .size(20, 20)
                   .align_items(kelp::el::item_align::center)
                   .justify_content(kelp::el::content_align::center)
                   .a11y_hidden()
                   .child(combobox_chevron(c, t));
  el = std::move(el)
           .width(c.width)
           .height(28)
           .padding_right(6)
           .gap(8)
           .radius(t.radii[2])
           .background(lit ? composite_over(t.colors.hover_overlay, t.colors.surface) : t.colors.surface)
           .child(std::move(value))
           .child(std::move(chevron));
  return combobox_field_decoration(std::move(el), c, t);
}

}  // namespace

El Combobox::view(Combobox c, const KitTheme& t) {
  const bool disabled = c.state == ControlState::Disabled;
  ComboboxText text = combobox_text(c, t);
  El el = El("combobox")
              .key(c.key + "-trigger")
              .label(c.label ? *c.label : c.placeholder)
              .expanded(c.open)
              .direction(kelp::el::FlexDirection::Row)
              .align_items(kelp::el::item_align::center)
              .element_flag(disabled)
              .interaction_flag(!disabled);
  if (c.selected) el = std::move(el).value_text(*c.selected);
  el = c.field ? combobox_field(std::move(el), std::move(text), c, t)
               : combobox_compact(std::move(el), std::move(text), c, t);
  // Returns before the modifier, so handlers it would attach never reach a disabled face.
  if (disabled) return std::move(el).opacity(el.paint().opacity * 0.5f);
  // Two tests: the optional may be absent, or present but holding an empty callable.
  if (c.modifier && *c.modifier) el = (*c.modifier)(std::move(el));
  return el;
}

}  // namespace kelp_kit
