#pragma once
// Composite builders of the framework: elements assembled from several
// others (key caps, level bars, titled notices, the playground's list rows)
// and the small texts that views and menus derive.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kelp/el/el.h"

namespace kelp::el {

struct KeyCapColors {
  Color fill;
  Color text;
};

// A key-cap chip for shortcut hints, keyed "cap".
El key_cap(const KeyCapColors& theme, std::string label);

// One bar per level: 3 points wide, as tall as the level, in `color`.
std::vector<El> level_bars(std::span<const float> levels, Color color);

struct RailTheme {
  TextStyle title_style;
  TextStyle detail_style;
  Color title_color;
};

// A titled notice of the side rail: a column of two wrapping texts; the
// detail's line height is 16 whatever the theme's detail style holds.
El rail_status_block(std::string_view title, std::string detail, Color color, const RailTheme& theme);

enum class PlaygroundList : std::uint8_t { Variants, Triggers };

struct PlaygroundRowTheme {
  Color selection;
  Color selected_text;
  Color text;
  Color row;  // the row's further paint colour
  KeyCapColors cap;
};

struct PlaygroundRow {
  PlaygroundList list = PlaygroundList::Variants;
  std::string item;  // follows the list's key prefix: a variant's index, a trigger's key character
  bool selected = false;
  std::string shortcut;  // the key cap's text: `variant_shortcut`, or a trigger key's label
  std::string label;
  ControlValue list_value{};  // the same for every row of a list
};

// The shortcut shown on a variant row: its index plus 1.
std::string variant_shortcut(std::size_t index);

El playground_row_base(const PlaygroundRow& row, const PlaygroundRowTheme& theme);

// A row of the playground's variant or trigger list; `select` is a press
// handler over the playground's state that selects the row's item.
template <class F>
El playground_row(const PlaygroundRow& row, const PlaygroundRowTheme& theme, F select) {
  return playground_row_base(row, theme).on_press(std::move(select));
}

// A link target's text before its scheme is tested: control characters,
// spaces and Unicode white space dropped, A to Z lower-cased.
std::string normalize_link_target(std::string_view target);

// For each key that occurs more than once among a virtual stack's rows, the
// message that the measure pass reports, paired with the key.
std::vector<std::pair<std::string, std::string>> duplicate_row_key_messages(std::span<const std::string> keys,
                                                                            std::string_view stack_path);

struct SuggestionItem {
  std::string id;
  std::string label;
  bool operator==(const SuggestionItem&) const = default;
};

// The text field menu's suggestions: ids "suggestion-0", "suggestion-1", ...
std::vector<SuggestionItem> suggestion_items(std::span<const std::string> words);

}  // namespace kelp::el
