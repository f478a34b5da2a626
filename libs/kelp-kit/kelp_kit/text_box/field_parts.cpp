/*
 * Holds the pieces a text field is put together from: text colours, the editable element, the
 * caller's modifiers and the look of the frame. The functions keep no state; each works from the
 * theme and the values passed in, and elements are taken by value and handed back changed.
 * Disabled outranks invalid in both the text colours and the frame.
 */
#include "kelp_kit/text_box/field_parts.h"

#include <utility>

#include "kelp/el/paint.h"
#include "kelp_kit/theme/blend.h"

namespace kelp_kit {
namespace {

// The five mark colours in the field's order: code text, then the slots of
// which code runs take the first as their background and links the third.
kelp::el::FieldPaint field_mark_paint(const KitColors& c) {
  return {.code_text = c.text_muted,
          .second = std::nullopt,
          .colors = {c.layer_3, c.layer_2, c.accent_2, c.outline_strong}};
}

std::optional<std::string> field_label(const FieldText& text) {
  // An empty label counts as none: label "" with placeholder "Search" gives "Search". With both
  // empty the field gets no label at all.
  if (text.label && !text.label->empty()) return text.label;
  if (!text.placeholder.empty()) return text.placeholder;
  return std::nullopt;
}

const ShadowList& field_shadows(const KitTheme& t) {
  return t.shadows.shadow_none_3.empty() ? t.shadows.shadow_control : t.shadows.shadow_none_3;
}

El field_ring(El el, const Color& color) {
  // The offset of -1 draws the 1 point ring inside the frame's edge.
  el.decor_mut().outline = kelp::el::Outline{.color = color, .width = 1, .offset = -1};
  return el;
}

Color field_fill(const FieldFrame& f, const KitTheme& t) {
  // An invalid or focused field keeps the plain surface, so its ring is the one sign of its state.
  const bool hover = f.state == ControlState::Hover && !f.invalid && !f.focused;
  return hover ? composite_over(t.colors.hover_overlay, t.colors.surface) : t.colors.surface;
}

}  // namespace

FieldColors field_colors(const KitTheme& t, bool invalid, bool red, ControlState state) {
  if (invalid && red && state != ControlState::Disabled) return {t.colors.danger, t.colors.danger};
  return {t.colors.label, t.colors.text_faint};
}

El field_text(const FieldText& text, const KitTheme& t) {
  El el = El::text_input(text.edit, text.style).key("input");
  // The `_set` flags go with the two colours assigned beside them.
  if (kelp::el::EditField* field = el.edit_mut()) {
    field->placeholder = text.placeholder;
    field->placeholder_color = text.placeholder_color;
    field->placeholder_color_set = 1;
    field->text_color = text.text_color;
    field->text_color_set = 1;
    field->third_color = t.translucent(t.colors.accent_2, 0.3f);
    field->field_paint = field_mark_paint(t.colors);
  }
  el = std::move(el).color(text.text_color).description("");
  if (auto label = field_label(text)) el = std::move(el).label(std::move(*label));
  return std::move(el).element_flag(text.state == ControlState::Disabled);
}

El field_modifiers(El el, Modifiers always, Modifiers modifiers, ControlState state) {
  // The order matters: the second list is applied to what the first one returns, so it can build
  // on or replace it.
  el = apply_modifiers(std::move(always), std::move(el), true);
  return apply_modifiers(std::move(modifiers), std::move(el), state != ControlState::Disabled);
}

El field_frame_look(El el, const FieldFrame& f, const KitTheme& t) {
  el = std::move(el)
           .radius(t.radii[2])
           .spring(t.motion.duration, t.motion.bounce)
           .background(field_fill(f, t));
  if (f.state == ControlState::Disabled) {
    el = apply_shadows(std::move(el), t, field_shadows(t));
    // `std::move` is just a cast, so the argument still reads the current opacity. Halving it
    // keeps an earlier value: 0.8 becomes 0.4.
    return std::move(el).opacity(el.paint().opacity * 0.5f);
  }
  // Tested before focus, so a field that is both shows the danger ring. Ringed frames return here
  // without shadows.
  if (f.invalid) return field_ring(std::move(el), t.colors.danger);
  if (f.focused || f.state == ControlState::Focus) return field_ring(std::move(el), t.colors.focus_ring);
  el = apply_shadows(std::move(el), t, field_shadows(t));
  // The hover state already has this overlay mixed into its fill; adding the live one there too
  // would tint it twice.
  if (f.state == ControlState::Normal) el = std::move(el).further_color(0, t.colors.hover_overlay);
  return el;
}

}  // namespace kelp_kit
