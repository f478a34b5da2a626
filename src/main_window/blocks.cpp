#include "main_window/blocks.h"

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
  bool first = true;
  for (El& row : rows) {
    if (!first) {
      El divider = El().height(1).background(theme.colors.hairline);
      divider.style_mut().set_margin_left(16);
      divider.style_mut().set_margin_right(16);
      card = std::move(card).child(std::move(divider));
    }
    first = false;
    card = std::move(card).child(std::move(row));
  }
  return card;
}

El tinted_icon(const kelp_kit::KitIcon& icon, float size, kelp_kit::Color color) {
  return El::icon(icon.drawing, size).color(color);
}

El note_text(std::string_view text, kelp_kit::Color color, const TextStyle& style) {
  return El()
      .width_percent(1)
      .gap(6)
      .align_items(kelp::el::item_align::start)
      .child(tinted_icon(app_icon("talvo-alert"), 13, color).margin_top(3))
      .child(El::text(text).text_style(style).color(color).flex(1).min_width(0).wrap());
}

El shortcut_hint(std::string_view letter, const KitTheme& theme) {
  return kelp_kit::hint_text(kelp_kit::Hint{.keys = {"Ctrl+" + std::string(letter)}, .plain = true}, theme);
}

El app_mark(const KitTheme& theme) {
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
