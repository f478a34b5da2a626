/*
 * Lays out key names as a row of small caps. The row takes one spoken label with all the names as
 * given, and the caps are hidden from access so that the names aren't announced twice. cap_text
 * changes only what is drawn, so "k" is spoken as "k" but shown as "K".
 */
#include "kelp_kit/controls/key_hint.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "kelp/text/span.h"

namespace kelp_kit {
namespace {

std::string joined_names(const std::vector<std::string>& keys) {
  std::string out;
  for (const std::string& k : keys) {
    if (!out.empty()) out += ' ';
    out += k;
  }
  return out;
}

std::string utf8_of(char32_t c) {
  char buf[U8_MAX_LENGTH];
  std::size_t n = 0;
  // The macro does no bounds check; U8_MAX_LENGTH bytes hold any single encoded code point, and
  // `n` advances by the bytes written.
  U8_APPEND_UNSAFE(buf, n, static_cast<UChar32>(c));
  return std::string(buf, n);
}

El key_cap_of(std::string name, std::size_t index, const TextStyle& style, const Color& fill, const Color& ink) {
  return El::group()
      .key("key" + std::to_string(index))
      .min_width(14)
      .height(14)
      .padding_x(4)
      .radius(2)
      .background(fill)
      .align_items(kelp::el::item_align::center)
      .justify_content(kelp::el::content_align::center)
      .child(styled_text(cap_text(std::move(name)), style, ink))
      .a11y_hidden();
}

}  // namespace

std::string cap_text(std::string name) {
  std::size_t i = 0;
  const char32_t c = kelp::text::next_code_point(name, i);
  // After one decoded code point, `i` short of the end means a longer name such as "Ctrl", which
  // is returned unchanged.
  if (name.empty() || i != name.size()) return name;
  const auto upper = static_cast<char32_t>(u_toupper(static_cast<UChar32>(c)));
  // "é" becomes "É" and lowers back to "é", so it is converted. "ſ" uppercases to "S", which
  // lowers to "s", so it stays as it is.
  if (static_cast<char32_t>(u_tolower(static_cast<UChar32>(upper))) != c) return name;
  return utf8_of(upper);
}

El hint_text(Hint hint, const KitTheme& theme) {
  const Color fill = hint.plain ? Color{} : theme.colors.layer_3;
  const Color ink = hint.plain ? theme.colors.text_faint : theme.colors.text_muted;
  const TextStyle style = with_line_height(theme.text_styles.small_strong, 11);
  // The label must be joined before the loop below moves the names out of hint.keys.
  El row = El::group()
               .direction(kelp::el::FlexDirection::Row)
               .gap(2)
               .align_items(kelp::el::item_align::center)
               .label(joined_names(hint.keys));
  std::vector<El> caps;
  caps.reserve(hint.keys.size());
  for (std::size_t i = 0; i < hint.keys.size(); ++i) caps.push_back(key_cap_of(std::move(hint.keys[i]), i, style, fill, ink));
  return std::move(row).children(std::move(caps));
}

}  // namespace kelp_kit
