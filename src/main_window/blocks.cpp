/*
 * Builds the shared page pieces as element trees from a theme and finished child elements, with
 * nothing kept between calls. Elements go in and come out by value, so a builder chain continues
 * by moving the element and assigning the result back. Small builders feed larger ones: a section
 * puts its title over a card, and the card stacks rows such as those setting_row makes. Colours
 * come from the caller or the theme, apart from the white bars of the app mark.
 */
#include "main_window/blocks.h"

#include <algorithm>

#include "kelp/el/paint.h"
#include "kelp_kit/controls/key_hint.h"
#include "main_window/look.h"

namespace talvo::main_window {

using kelp::el::item_align::center;

TextStyle text_style(float size, float weight, float line_height) {
  TextStyle s;
  s.size = size;
  s.weight = weight;
  s.line_height = line_height;
  return s;
}

El styled_text(std::string_view text, const TextStyle& style, kelp_kit::Color color) {
  return El::text(text).text_style(style).color(color);
}

El with_tooltip(El el, std::string text) {
  // The text is copied here because the next statement moves it away; swapping the two would leave
  // the tooltip with a moved-from string.
  el.decor_mut().help = text;
  return std::move(el).description(std::move(text));
}

El centred(El text) {
  // An element without a text body comes back unchanged.
  if (text.text_body()) text.text_mut().align = kelp::el::TextAlign::centre;
  return text;
}

El page_header(std::string_view title, std::optional<std::string> description, const KitTheme& theme) {
  El col = El::column().gap(4).child(styled_text(title, text_style(22, 600, 28), theme.colors.label));
  if (description) {
    col = std::move(col).child(
        El::text(std::move(*description)).text_style(theme.text_styles.body).color(theme.colors.text_muted).wrap());
  }
  return col;
}

El settings_card(std::string key, std::vector<El> rows, const KitTheme& theme) {
  El card = El::column()
                .key(std::move(key))
                .width_percent(1)
                .radius(12)
                .background(theme.colors.surface)
                .border(1, theme.colors.hairline)
                .border_in_layout();
  // Dividers go between rows only, never before the first or after the last: three rows give five
  // children, and an empty list gives a card with no children.
  bool first = true;
  for (El& row : rows) {
    if (!first) {
      El divider = El().height(1).background(theme.colors.hairline);
      // The 16 matches the horizontal padding of setting_row, so the line starts where the row's
      // text does.
      divider.style_mut().set_margin_left(16);
      divider.style_mut().set_margin_right(16);
      card = std::move(card).child(std::move(divider));
    }
    first = false;
    card = std::move(card).child(std::move(row));
  }
  return card;
}

// The title doubles as the card's key, so rewording a heading also changes the key that reveals
// it, and two sections with one title share a key.
El settings_section(std::string_view title, std::vector<El> rows, const KitTheme& theme) {
  return El::column()
      .gap(10)
      .child(styled_text(title, text_style(13, 600, 18), theme.colors.label).padding_x(2))
      .child(settings_card(std::string(title), std::move(rows), theme));
}

El tinted_icon(const kelp_kit::KitIcon& icon, float size, kelp_kit::Color color) {
  return El::icon(icon.drawing, size).color(color);
}

// The icon is aligned to the top with a small offset, so it stays beside the first line when the
// text wraps. The zero minimum width lets the text shrink to the space left and wrap there.
El note_text(std::string_view text, kelp_kit::Color color, const TextStyle& style) {
  return El()
      .width_percent(1)
      .gap(6)
      .align_items(kelp::el::item_align::start)
      .child(tinted_icon(app_icon("talvo-alert"), 13, color).margin_top(3))
      .child(El::text(text).text_style(style).color(color).flex(1).min_width(0).wrap());
}

Tone error_tone(const KitTheme& t) { return {t.colors.danger_soft, t.colors.danger_text, t.colors.danger_border}; }
Tone warning_tone(const KitTheme& t) { return {t.colors.warning_soft, t.colors.warning_text, t.colors.warning_border}; }
Tone success_tone(const KitTheme& t) { return {t.colors.success_soft, t.colors.success_text, t.colors.success_border}; }

El callout(std::string_view text, const Tone& tone, const TextStyle& style) {
  return El::column()
      .padding_y(9)
      .padding_x(12)
      .radius(8)
      .background(tone.fill)
      .border(1, tone.border)
      .border_in_layout()
      .child(El::text(text).text_style(style).color(tone.text).wrap());
}

// The text column takes the width the control leaves and may shrink below its natural width, so
// long descriptions wrap instead of pushing the control out.
El setting_row(std::string_view title, std::optional<std::string> description, std::optional<std::string> caveat,
               El control, const KitTheme& t) {
  El text = El::column().gap(2).flex(1).min_width(0).child(styled_text(title, t.text_styles.body_strong, t.colors.label));
  if (description) {
    text = std::move(text).child(El::text(std::move(*description)).text_style(t.text_styles.body).color(t.colors.text_muted).wrap());
  }
  if (caveat) {
    text = std::move(text).child(El::text(std::move(*caveat))
                                     .text_style(kelp_kit::with_line_height(t.text_styles.small, 16))
                                     .color(t.colors.text_faint)
                                     .wrap());
  }
  return El()
      .width_percent(1)
      .gap(16)
      .align_items(center)
      .justify_content(kelp::el::content_align::space_between)
      .padding_y(12)
      .padding_x(16)
      .child(std::move(text))
      .child(std::move(control));
}

El wrapping(El setting_row) {
  El row = std::move(setting_row).flex_wrap(kelp::el::FlexWrap::Wrap);
  // Replaces the single gap of 16 that setting_row set, so wrapped lines sit 8 apart while columns
  // keep 16.
  row.style_mut().set_gap_xy(16, 8);
  return row;
}

El shortcut_keys(const std::vector<std::string>& labels, const std::vector<bool>& held, const KitTheme& t) {
  // The size check matters: with two labels and one set flag, all_of alone would report a complete
  // shortcut.
  const bool complete = held.size() == labels.size() && std::all_of(held.begin(), held.end(), [](bool b) { return b; });
  const Tone success = success_tone(t);
  const TextStyle label_style = kelp_kit::with_line_height(t.text_styles.small_strong, 20);
  El row = El().gap(4).align_items(kelp::el::item_align::start);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    // Labels past the end of `held` count as not pressed, so an empty `held` draws plain caps.
    const bool pressed = i < held.size() && held[i];
    kelp_kit::Color fill = t.colors.raised_fill, border = t.colors.control_border, ink = t.colors.label;
    if (complete) {
      fill = success.fill;
      border = success.border;
      ink = success.text;
    } else if (pressed) {
      fill = t.translucent(t.colors.accent, 0.12f);
      border = ink = t.colors.accent;
    }
    El cap = El()
                 .height(22)
                 .padding_x(7)
                 .radius(5)
                 .background(fill)
                 .align_items(center)
                 .border_sides(1, 1, pressed ? 1 : 2, 1, border)
                 .child(styled_text(labels[i], label_style, ink));
    // A pressed cap trades one unit of its thicker edge for a top margin of 1, so it appears
    // pushed down; the row's start alignment lets the caps sit at different heights.
    if (pressed) cap = std::move(cap).margin_top(1);
    row = std::move(row).child(std::move(cap));
  }
  return row;
}

El shortcut_hint(std::string_view letter, const KitTheme& theme) {
  return kelp_kit::hint_text(kelp_kit::Hint{.keys = {"Ctrl+" + std::string(letter)}, .plain = true}, theme);
}

El app_mark(const KitTheme& theme) {
  // The radius is half the bar's width, which rounds the ends fully. Three bars and two gaps of
  // 2.5 take 12.5 of the 22 width, leaving 4.75 on each side.
  auto bar = [](float h) { return El().size(2.5f, h).radius(1.25f).background({1, 1, 1, 1}); };
  return El()
      .size(22, 22)
      .radius(6)
      .background(theme.colors.accent)
      .align_items(center)
      .justify_content(kelp::el::content_align::center)
      .gap(2.5f)
      .child(bar(7))
      .child(bar(13))
      .child(bar(7));
}

}  // namespace talvo::main_window
