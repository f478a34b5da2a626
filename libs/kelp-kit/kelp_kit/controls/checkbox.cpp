/*
 * Builds the checkbox as a row: the box with its mark comes first and, when a label is given, a
 * text column second. One `on` value, true for checked or mixed, drives the box colours and the
 * mark, while the announced value is worked out separately so that mixed stays distinct.
 * finish_toggle runs last and uses the state to make the element either disabled or interactive.
 */
#include "kelp_kit/controls/checkbox.h"

namespace kelp_kit {
namespace {

struct BoxColors {
  Color fill, border;
};

// `on` matters for Normal, Pressed and Focus. Hover and Disabled use the same colours for either
// value, so there only the mark tells checked from unchecked.
BoxColors box_colors(const KitColors& c, ControlState state, bool on) {
  switch (state) {
    case ControlState::Hover:
      return {c.control_hover, c.control_border_strong};
    case ControlState::Focus:
      return {on ? c.control_fill_raised : Color{}, c.control_mark_off};
    case ControlState::Disabled:
      return {c.control_track, c.control_track_off};
    case ControlState::Normal:
    case ControlState::Pressed:
      break;
  }
  return on ? BoxColors{c.control_fill_raised, c.layer_5} : BoxColors{Color{}, c.control_border};
}

El checkbox_mark(const Checkbox& config, const KitTheme& t, bool on) {
  const bool own = config.icon != nullptr;
  const KitIcon& icon = own ? *config.icon : *t.icons.icon_check;
  // An unchecked mark stays in the tree at opacity 0, so the box has one child for either value.
  return El::icon(icon.drawing, own ? 14 : 10).key("mark").color(t.colors.text_muted_3).opacity(on ? 1 : 0);
}

El checkbox_box(El mark, const KitTheme& t, ControlState state, bool on) {
  const BoxColors colors = box_colors(t.colors, state, on);
  El box = El::group()
               .key("control")
               .size(16, 16)
               .radius(t.radii[1])
               .background(colors.fill)
               .border(1, colors.border)
               .align_items(kelp::el::item_align::center)
               .justify_content(kelp::el::content_align::center)
               .spring(t.motion.duration, t.motion.bounce)
               .interaction_values(t.colors.control_mark_off, 1, 0)
               .a11y_hidden()
               .child(std::move(mark));
  // Only Normal carries a hover colour; in the other states the fill from box_colors stands alone.
  if (state == ControlState::Normal) box = std::move(box).further_color(0, t.colors.control_hover);
  return box;
}

// Reads `*config.label` unless hide_label is set, so it must be called only when a label is
// present.
El checkbox_texts(Checkbox& config, const KitTheme& t) {
  El column = El::column().key("content").a11y_hidden();
  if (!config.hide_label) {
    column = std::move(column).child(
        styled_text(*config.label, with_line_height(t.text_styles.relaxed, 24), t.colors.dialog_title).key("label"));
  }
  if (config.description) {
    column = std::move(column).child(
        styled_text(*config.description, with_line_height(t.text_styles.caption, 15.6f), t.colors.dialog_title)
            .key("description"));
  }
  return column;
}

kelp::el::Toggled checked_value(const Checkbox& config) {
  if (config.mixed) return kelp::el::Toggled::mixed;
  return config.checked ? kelp::el::Toggled::on : kelp::el::Toggled::off;
}

}  // namespace

El finish_toggle(El el, Modifiers modifiers, ControlState state) {
  const bool disabled = state == ControlState::Disabled;
  el = disabled ? std::move(el).element_flag(true) : std::move(el).interaction_flag(true);
  return apply_modifiers(std::move(modifiers), std::move(el), !disabled);
}

El Checkbox::view(Checkbox c, const KitTheme& t) {
  const bool on = c.checked || c.mixed;
  El el = El("checkbox")
              .direction(kelp::el::FlexDirection::Row)
              .gap(12)
              .align_items(kelp::el::item_align::center)
              .child(checkbox_box(checkbox_mark(c, t, on), t, c.state, on))
              .toggled(checked_value(c));
  if (c.description) el = std::move(el).description(*c.description);
  // The label gates the column: a description without a label is announced but not drawn. The
  // column is hidden from access because the row itself carries both texts.
  if (c.label) el = std::move(el).label(*c.label).child(checkbox_texts(c, t));
  return finish_toggle(std::move(el), std::move(c.modifiers), c.state);
}

}  // namespace kelp_kit
