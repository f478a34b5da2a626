/*
 * Builds the radio group as a bar whose children are an optional indicator followed by one segment
 * per option. The width mode decides how a selection shows: fixed and equal widths get a separate
 * sprung indicator, while a full-width group paints the raised look on the selected segment
 * itself. For each option the view gathers the flags into a Segment, builds the element from it,
 * and applies the caller's modifier last so that it can override what the control set.
 */
#include "kelp_kit/controls/radio_group.h"

#include <algorithm>

#include "kelp/el/paint.h"

namespace kelp_kit {
namespace {

constexpr float kRadioHeight = 28;
constexpr float kRadioRadius = 6;

// The raised ring of the selected segment or the indicator.
ShadowLayer raised_ring(const KitTheme& t) {
  // Zero blur with a spread of 0.5 draws a crisp half-point outline, not a soft shadow.
  return {.x = 0, .y = 0, .blur = 0, .spread = 0.5f, .color = t.colors.outline_strong, .inset = false};
}

El sized_group(El el, const RadioWidth& width, std::size_t n) {
  if (const auto* fixed = std::get_if<radio_width::Fixed>(&width)) return std::move(el).width(fixed->width);
  if (std::holds_alternative<radio_width::Fill>(width)) return std::move(el).width_percent(1);
  return std::move(el).grid_columns(static_cast<std::uint32_t>(n));
}

std::optional<El> radio_indicator(const RadioGroup& c, std::size_t n, const KitTheme& t) {
  if (!c.selected || std::holds_alternative<radio_width::Fill>(c.width)) return std::nullopt;
  El el = El::group()
              .key("indicator")
              .height(kRadioHeight)
              .radius(kRadioRadius)
              .background(t.colors.surface)
              .shadow(raised_ring(t))
              .spring(t.motion.duration, t.motion.bounce)
              .a11y_hidden();
  if (const auto* fixed = std::get_if<radio_width::Fixed>(&c.width)) {
    // 240 points over 3 options give 80 each, so selected index 1 sits at left 80.
    const float w = fixed->width / static_cast<float>(n);
    return std::move(el).width(w).absolute(w * static_cast<float>(*c.selected), 0, std::nullopt, std::nullopt);
  }
  return std::move(el).grid_cell(static_cast<std::uint32_t>(*c.selected));
}

struct Segment {
  std::size_t index = 0;
  std::size_t count = 1;
  ControlState state = ControlState::Normal;
  bool selected = false;
  bool live = false;  // a live, unselected segment the caller can select
};

El segment_label(const std::string& text, const Segment& s, const KitTheme& t) {
  const bool lit = s.state == ControlState::Hover || s.selected;
  return styled_text(text, with_line_height(t.text_styles.body, 13), lit ? t.colors.label : t.colors.text_muted)
      .key("label")
      .truncate()
      .a11y_hidden();
}

// The forced looks, the selected fill of a full-width group, and the live
// hover and press feedback.
El segment_look(El el, const Segment& s, bool fill_width, const KitTheme& t) {
  if (fill_width && s.selected) el = std::move(el).background(t.colors.surface).shadow(raised_ring(t));
  // Scales the current opacity instead of overwriting it.
  if (s.state == ControlState::Disabled) el = std::move(el).opacity(el.paint().opacity * 0.45f);
  if (s.state == ControlState::Focus) {
    // A forced focus look is drawn as a plain outline with the same colour, width and offset as
    // the live focus ring radio_segment sets.
    el.decor_mut().outline = kelp::el::Outline{.color = t.colors.focus_ring, .width = 2, .offset = 1};
  }
  if (s.state == ControlState::Hover && !s.selected) el = std::move(el).background(t.colors.hover_overlay);
  if (s.live) el = live_overlays(std::move(el), t.colors.hover_overlay, t.colors.press_overlay);
  return el;
}

El radio_segment(const std::string& text, const Segment& s, const RadioWidth& width, const KitTheme& t) {
  const bool disabled = s.state == ControlState::Disabled;
  // Zero minimum width lets a segment shrink below its text, so the equal flex shares hold and a
  // long label is truncated. Positions are announced from 1: index 0 of 3 is 1 of 3.
  El el = El("radio")
              .key("segment" + std::to_string(s.index))
              .interaction_flag(!disabled)
              .selected(s.selected)
              .interaction_values(t.colors.focus_ring, 2, 1)
              .element_flag(disabled)
              .control_byte(s.state)
              .label(text)
              .set_position(static_cast<std::uint32_t>(s.index + 1), static_cast<std::uint32_t>(s.count))
              .flex(1)
              .min_width(0)
              .height(kRadioHeight)
              .padding_x(12)
              .align_items(kelp::el::item_align::center)
              .justify_content(kelp::el::content_align::center)
              .radius(kRadioRadius)
              .child(segment_label(text, s, t));
  // The indicator shares a cell with the selected segment, so cells are named explicitly;
  // automatic placement would push segments past it.
  if (std::holds_alternative<radio_width::Equal>(width)) el = std::move(el).grid_cell(static_cast<std::uint32_t>(s.index));
  return segment_look(std::move(el), s, std::holds_alternative<radio_width::Fill>(width), t);
}

}  // namespace

El RadioGroup::view(RadioGroup c, const KitTheme& t) {
  // An empty option list counts as one, which keeps the fixed-width division in radio_indicator
  // away from zero.
  const std::size_t n = std::max<std::size_t>(c.options.size(), 1);
  El group = El("radiogroup")
                 .composite()
                 .direction(kelp::el::FlexDirection::Row)
                 .height(kRadioHeight)
                 .align_items(kelp::el::item_align::center)
                 .radius(kRadioRadius)
                 .background(t.colors.layer_1)
                 .shadow({.x = 0, .y = 0, .blur = 0, .spread = 0.5f, .color = t.colors.hairline, .inset = false});
  group = sized_group(std::move(group), c.width, n);
  if (c.label) group = std::move(group).label(*c.label);
  group = std::move(group).child_opt(radio_indicator(c, n, t));
  for (std::size_t i = 0; i < c.options.size(); ++i) {
    const ControlState state = i < c.item_states.size() ? c.item_states[i] : ControlState::Normal;
    // An absent selection compares unequal to every index.
    const bool selected = c.selected == i;
    // Wider than the live flag below: the selected segment and forced hover or focus looks still
    // take the modifier, though not the live overlays.
    const bool selectable = c.on_select && state != ControlState::Disabled;
    const Segment s{.index = i,
                    .count = n,
                    .state = state,
                    .selected = selected,
                    .live = state == ControlState::Normal && !selected && c.on_select};
    El segment = radio_segment(c.options[i], s, c.width, t);
    if (selectable) segment = c.on_select(i)(std::move(segment));
    group = std::move(group).child(std::move(segment));
  }
  return group;
}

}  // namespace kelp_kit
