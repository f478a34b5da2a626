/*
 * Builds the multi-line field as a padded frame around a text input, with the height decided in
 * one of three ways. Row counts come first, then a height limit, and otherwise a line count sets a
 * minimum. The input is built before the body because it takes the modifier lists out of the
 * config, while the body step just reads sizes. The frame's look is applied last, over the
 * finished tree.
 */
#include <algorithm>
#include <utility>

#include "kelp_kit/text_box/field_parts.h"
#include "kelp_kit/text_box/text_box.h"

namespace kelp_kit {
namespace {

// view_plain sets this same value as the text's line height, so heights computed from line counts
// match the laid out lines.
constexpr float kTextAreaLine = 17.5f;
// Applied on every side, so height sums count it twice.
constexpr float kTextAreaPadding = 8;

El text_area_input(TextArea& c, const TextStyle& style, const KitTheme& t) {
  const FieldColors colors = field_colors(t, c.invalid, t.mark_invalid, c.state);
  El el = field_text({.edit = c.edit,
                      .style = style,
                      .placeholder = c.placeholder,
                      .label = c.label,
                      .text_color = colors.text,
                      .placeholder_color = colors.placeholder,
                      .state = c.state},
                     t)
              .width_percent(1);
  // Moves both modifier lists out of `c`, so a config can go through here only once.
  return field_modifiers(std::move(el), std::move(c.always_modifiers), std::move(c.modifiers), c.state);
}

// Grows with its content between the row counts, up to the largest height.
El text_area_grown(El input, const TextArea& c, const TextAreaRows& rows) {
  El grown = El::scroll_lines(std::move(input), rows.min, rows.max);
  if (!c.max_height) return grown;
  const float max_rows = static_cast<float>(rows.max) * kTextAreaLine;
  // The limit can lower the row maximum but not raise it, and one line always remains: with a
  // maximum of 6 rows (105), a limit of 60 gives 60 and a limit of 5 gives 17.5.
  return std::move(grown).max_height(std::max(std::min(*c.max_height, max_rows), kTextAreaLine));
}

// The text in a scroll group of its own, scrolling once it passes the largest height.
El text_area_scrolled(El input, float max_height, float min_height) {
  // The flag has to be set before the input is moved into the column below.
  if (kelp::el::EditField* field = input.edit_mut()) field->scrolled = 1;
  return El::column()
      .key("scroll")
      .width_percent(1)
      .flex_shrink(1)
      .min_width(0)
      .min_height(min_height)
      .max_height(max_height)
      .overflow(kelp::el::Overflow::Hidden, kelp::el::Overflow::Scroll)
      .child(std::move(input));
}

El text_area_body(El frame, El input, const TextArea& c) {
  const float lines = static_cast<float>(c.lines) * kTextAreaLine;
  // With rows set, `lines` is ignored.
  if (c.rows) return std::move(frame).child(text_area_grown(std::move(input), c, *c.rows));
  if (c.max_height) {
    // The limit covers the whole frame, so the padding comes off first: 200 leaves 184, while 20
    // would leave 4 and is raised to one line.
    const float w = std::max(*c.max_height - 2 * kTextAreaPadding, kTextAreaLine);
    // Two lines (35) are raised to 64 and six lines ask for 105, but the minimum may not pass the
    // maximum: a limit of 50 caps it at 34.
    const float min_height = std::min(std::max(lines, 64.0f), w);
    return std::move(frame)
        .min_height(min_height + 2 * kTextAreaPadding)
        .child(text_area_scrolled(std::move(input), w, min_height));
  }
  // Four lines need 70 + 16 = 86; two need 51 and get the floor of 80.
  return std::move(frame).min_height(std::max(lines + 2 * kTextAreaPadding, 80.0f)).child(std::move(input));
}

}  // namespace

El TextBox::view_plain(TextArea c, const KitTheme& t) {
  const TextStyle style = with_line_height(t.text_styles.body, kTextAreaLine);
  El frame = El::column().role("textbox").padding(kTextAreaPadding);
  frame = c.width ? std::move(frame).width(*c.width) : std::move(frame).width_percent(1);
  El input = text_area_input(c, style, t);
  frame = text_area_body(std::move(frame), std::move(input), c);
  return field_frame_look(std::move(frame), {.invalid = c.invalid, .focused = c.edit.focused, .state = c.state}, t);
}

}  // namespace kelp_kit
