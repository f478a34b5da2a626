/*
 * Builds the single-line field as a horizontal frame: a growing row with the leading slot and the
 * text input, then an optional caller element, then an optional Clear or Copy button. The helpers
 * take the config by reference and move modifier lists out of it, each list in one place, so a
 * config serves for one build. The frame's look is added at the end unless the field is bare, in
 * which case only the disabled dimming is applied.
 */
#include "kelp_kit/text_box/text_box.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "kelp/el/paint.h"
#include "kelp_kit/text_box/field_parts.h"
#include "kelp_kit/text_box/flex_style.h"

namespace kelp_kit {
namespace {

float text_box_height(const TextBox& c, const TextStyle& style) {
  // A line height of zero or less, or NaN, falls back to 1.25 times the font size: size 20 gives
  // 25, and so a default height of 37.
  const float lh = style.line_height > 0 ? style.line_height : 1.25f * style.size;
  // An explicit minimum replaces the default of 28 or 32 and the 12 of extra space, so `large` has
  // no effect here. With a line height of 16, a minimum of 20 gives 20 and one of 12 gives 16.
  if (c.min_height) return std::isnan(lh) ? *c.min_height : std::max(*c.min_height, lh);
  return std::max(lh + 12, c.large ? 32.0f : 28.0f);
}

// With the row's gap of 6 the text starts 8 points from the frame's left
// edge, with or without an icon before it.
El text_box_leading(const TextBox& c, const KitTheme& t) {
  // The slot is filled even without an icon, so the input is the row's second child in both cases.
  if (c.leading_icon == nullptr) return El::group().width(2);
  return El::group()
      .key("leading")
      .padding_left(8)
      .align_items(kelp::el::item_align::center)
      .justify_content(kelp::el::content_align::center)
      .a11y_hidden()
      .child(El::icon(c.leading_icon->drawing, c.icon_size).color(t.colors.icon_muted));
}

El text_box_input(TextBox& c, const TextStyle& style, const KitTheme& t) {
  // A bare field has no ring to show that it is invalid, so its text colours do it whatever the
  // theme says.
  const FieldColors colors = field_colors(t, c.invalid, c.bare || t.mark_invalid, c.state);
  El el = field_text({.edit = c.edit,
                      .style = style,
                      .placeholder = c.placeholder,
                      .label = c.label,
                      .text_color = colors.text,
                      .placeholder_color = colors.placeholder,
                      .state = c.state},
                     t)
              .single_line()
              .flex(1)
              .min_width(0)
              .invalid(c.invalid);
  if (c.active_descendant) el = std::move(el).active_descendant(*c.active_descendant);
  return field_modifiers(std::move(el), std::move(c.always_modifiers), std::move(c.modifiers), c.state);
}

El text_box_row(El leading, El input) {
  return El::group()
      .key("value")
      .direction(kelp::el::FlexDirection::Row)
      .flex(1)
      .min_width(0)
      .gap(6)
      .align_items(kelp::el::item_align::center)
      .decor_point(0, 0)
      .child(std::move(leading))
      .child(std::move(input));
}

std::optional<El> text_box_trailing(std::optional<El> trailing) {
  if (!trailing) return std::nullopt;
  return align_self_center(El::group()
                               .key("trailing")
                               .direction(kelp::el::FlexDirection::Row)
                               .align_items(kelp::el::item_align::center)
                               .child(std::move(*trailing)));
}

std::optional<El> text_box_action(TextBox& c, const KitTheme& t) {
  const bool clear = c.clearable;
  // Clear wins when both flags are set, and it is allowed on secure text; Copy is not.
  if (!clear && !(c.copyable && !c.edit.secure)) return std::nullopt;
  // The chosen icon slot is dereferenced, so a theme must fill it.
  const KitIcon& icon = clear ? *t.icons.icon_clear : *t.icons.icon_copy;
  const float side = clear ? 28 : 20;
  El el = align_self_center(El("button")
                                .key("action")
                                .label(clear ? "Clear" : "Copy")
                                .size(side, side)
                                .radius(clear ? t.radii[2] : t.radii[1])
                                .align_items(kelp::el::item_align::center)
                                .justify_content(kelp::el::content_align::center)
                                .child(El::icon(icon.drawing, 16).key("icon").color(t.colors.icon_muted)));
  // Cancels the frame's right padding of 8, so the 28-point button reaches the frame's edge.
  if (clear) el = std::move(el).margin_right(-8);
  // Returning here leaves out the overlays and the action modifiers, so a disabled button has no
  // handlers from the caller.
  if (c.state == ControlState::Disabled) return std::move(el).element_flag(true);
  el = live_overlays(std::move(el), t.colors.hover_overlay, t.colors.press_overlay);
  return apply_modifiers(std::move(c.action_modifiers), std::move(el), true);
}

}  // namespace

El TextBox::view(TextBox c, const KitTheme& t) {
  const TextStyle style = c.style.value_or(t.text_styles.body_tight);
  El frame = El("textbox")
                 .direction(kelp::el::FlexDirection::Row)
                 .height(text_box_height(c, style))
                 .padding_right(8)
                 .gap(8);
  frame = c.width ? std::move(frame).width(*c.width) : std::move(frame).width_percent(1);
  std::optional<El> action = text_box_action(c, t);
  // The two arguments of text_box_row may be evaluated in either order; that works because the
  // leading slot reads only icon fields and the input moves out only modifier lists.
  frame = std::move(frame)
              .child(text_box_row(text_box_leading(c, t), text_box_input(c, style, t)))
              .child_opt(text_box_trailing(std::move(c.trailing)))
              .child_opt(std::move(action));
  if (!c.bare) {
    return field_frame_look(std::move(frame), {.invalid = c.invalid, .focused = c.edit.focused, .state = c.state}, t);
  }
  // field_frame_look dims a disabled field itself, so the bare path has to do its own; multiplying
  // keeps an opacity already set.
  if (c.state == ControlState::Disabled) return std::move(frame).opacity(frame.paint().opacity * 0.5f);
  return frame;
}

}  // namespace kelp_kit
