/*
 * Assembles composite elements through chained builder calls and derives the strings that go with
 * them. The builders return an element by value and keep no state between calls, so the caller
 * supplies theme, text and selection each time. A playground row embeds a key cap, and its handler
 * is attached afterwards by the header's template, which keeps this part free of handler types.
 */
#include "kelp/el/composites.h"

#include <unicode/uchar.h>

#include <algorithm>

#include "kelp/text/span.h"

namespace kelp::el {

El key_cap(const KeyCapColors& theme, std::string label) {
  TextStyle style;
  style.size = 12;
  style.weight = 500;
  return El::group()
      .key("cap")
      .height(20)
      .min_width(22)
      .padding_x(6)
      .align_items(item_align::center)
      .justify_content(content_align::center)
      .radius(4)
      .background(theme.fill)
      .child(El::text(std::move(label)).text_style(style).color(theme.text));
}

std::vector<El> level_bars(std::span<const float> levels, Color color) {
  std::vector<El> bars;
  bars.reserve(levels.size());
  // Levels are used as heights unchanged, with no clamping or scaling here, so callers pass point
  // sizes; an empty span gives an empty vector.
  for (const float level : levels) bars.push_back(El::group().width(3).height(level).radius(1.5f).background(color));
  return bars;
}

El rail_status_block(std::string_view title, std::string detail, Color color, const RailTheme& theme) {
  // Works on a copy, since the theme is shared and const; only the line height is overridden.
  TextStyle detail_style = theme.detail_style;
  detail_style.line_height = 16;
  return El::column()
      .gap(2)
      .child(El::text(title).text_style(theme.title_style).color(theme.title_color).wrap())
      .child(El::text(std::move(detail)).text_style(detail_style).color(color).wrap());
}

std::string variant_shortcut(std::size_t index) { return std::to_string(index + 1); }

El playground_row_base(const PlaygroundRow& row, const PlaygroundRowTheme& theme) {
  // The prefix keeps keys of the two lists apart: item "0" becomes "playground-variant-0" in one
  // and "playground-trigger-0" in the other.
  const char* prefix = row.list == PlaygroundList::Variants ? "playground-variant-" : "playground-trigger-";
  TextStyle label_style;  // size 13, weight 400
  return El::group()
      .key(prefix + row.item)
      .width_percent(1.0f)
      .height(28)
      .padding_x(4)
      .gap(8)
      .align_items(item_align::center)
      .radius(8)
      .background(row.selected ? theme.selection : Color{})
      .interaction_flag(true)
      .interaction_value(row.list_value)
      .child(key_cap(theme.cap, row.shortcut))
      .child(
          El::text(row.label).text_style(label_style).color(row.selected ? theme.selected_text : theme.text).truncate())
      .role("button")
      .label(row.label)
      .further_color(1, theme.row);
}

std::string normalize_link_target(std::string_view target) {
  std::string out;
  out.reserve(target.size());
  std::size_t i = 0;
  while (i < target.size()) {
    // Remembers where the code point starts, because next_code_point moves i past it; the bytes
    // from at up to i are then its encoded form. "Ja\tVa" comes out as "java".
    const std::size_t at = i;
    const char32_t c = text::next_code_point(target, i);
    const auto cp = static_cast<UChar32>(c);
    if (u_iscntrl(cp) || u_isUWhiteSpace(cp) || u_isspace(cp)) continue;
    if (c >= 'A' && c <= 'Z') {
      out.push_back(static_cast<char>(c + 32));
    } else {
      // Everything outside A to Z is copied byte for byte, so non-ASCII letters keep their case.
      out.append(target.substr(at, i - at));
    }
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> duplicate_row_key_messages(std::span<const std::string> keys,
                                                                            std::string_view stack_path) {
  std::vector<std::pair<std::string, std::string>> out;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // This search cannot fail, since keys[i] is itself in the span, so first + 1 is a valid start
    // for the second search. For keys a, b, a the message comes at i = 0; at i = 2 the first
    // occurrence is still 0 and the key is skipped.
    const auto first = std::find(keys.begin(), keys.end(), keys[i]);
    const bool repeated = std::find(first + 1, keys.end(), keys[i]) != keys.end();
    // Reported once, at the key's first occurrence.
    if (!repeated || first != keys.begin() + static_cast<std::ptrdiff_t>(i)) continue;
    out.emplace_back(
        "duplicate virtual row key " + keys[i] + " under " + std::string(stack_path) + "; give rows unique keys",
        keys[i]);
  }
  return out;
}

std::vector<SuggestionItem> suggestion_items(std::span<const std::string> words) {
  std::vector<SuggestionItem> items;
  items.reserve(words.size());
  // Ids come from the position, so equal words still get distinct ids.
  for (std::size_t i = 0; i < words.size(); ++i) items.push_back({"suggestion-" + std::to_string(i), words[i]});
  return items;
}

}  // namespace kelp::el
