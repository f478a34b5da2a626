/*
 * Builds three gallery sections: push buttons and icon buttons as tables with a row per state and
 * a column per kind, and a third section with rows for sizes, an icon and selection. The tables
 * are driven by constant arrays that pair a kind with a name, which serves as the button's label
 * and, in lower case, as part of its key. One row builder serves both tables, taking the array and
 * a callback that makes the button. The table widths are computed from the array sizes, so adding
 * a kind widens its section.
 */
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kelp_kit/controls/button.h"
#include "kelp_kit/controls/icon_button.h"
#include "kelp_kit/gallery/gallery_cells.h"
#include "kelp_kit/gallery/gallery_sections.h"

namespace kelp_kit::gallery {

namespace {

struct NamedButtonKind {
  ButtonKind kind;
  std::string_view name;
};

// The order sets the columns and must also match the values of `ButtonKind`, because
// `button_size_section` indexes this array with the enumerator.
constexpr std::array<NamedButtonKind, 10> GALLERY_BUTTON_KINDS = {{
    {ButtonKind::Neutral, "Neutral"},
    {ButtonKind::Danger, "Danger"},
    {ButtonKind::Warning, "Warning"},
    {ButtonKind::Outline, "Outline"},
    {ButtonKind::Strong, "Strong"},
    {ButtonKind::Primary, "Primary"},
    {ButtonKind::Ghost, "Ghost"},
    {ButtonKind::Subtle, "Subtle"},
    {ButtonKind::Faint, "Faint"},
    {ButtonKind::Inert, "Inert"},
}};

struct NamedIconKind {
  IconButtonKind kind;
  std::string_view name;
  // A pointer to a member of `KitIcons` rather than an icon, so the array can be constant while
  // the icon itself is taken from whichever theme is being drawn.
  const KitIcon* KitIcons::*icon;
};

constexpr std::array<NamedIconKind, 5> GALLERY_ICON_KINDS = {{
    {IconButtonKind::Neutral, "Copy", &KitIcons::icon_copy},
    {IconButtonKind::Primary, "Confirm", &KitIcons::icon_check},
    {IconButtonKind::PrimaryAlt, "Search", &KitIcons::icon_search},
    {IconButtonKind::Ghost, "Close", &KitIcons::icon_close},
    {IconButtonKind::Toggle, "Show", &KitIcons::icon_eye},
}};

constexpr float STATE_HEADING_WIDTH = 56;
constexpr float PUSH_COLUMN_WIDTH = 70;
constexpr float ICON_COLUMN_WIDTH = 32;
constexpr float TABLE_ROW_HEIGHT = 28;

// Changes only the ASCII letters A to Z and passes other bytes through, so the keys made from it
// do not depend on the locale.
std::string lower_word(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return out;
}

El push_button_in(const NamedButtonKind& k, ControlState state, const KitTheme& theme) {
  return Button::view({.label = std::string(k.name), .size = 1, .state = state, .kind = k.kind}, theme)
      .key("button-" + lower_word(k.name) + "-" + std::string(state_word(state)));
}

El icon_button_in(const NamedIconKind& k, ControlState state, bool selected, const KitTheme& theme) {
  // "selected" takes the place of the state word in the key. The selected row is built in the
  // normal state, so without this its buttons would have the same keys as those in the normal row.
  const std::string look = selected ? "selected" : std::string(state_word(state));
  return IconButton::view({.label = std::string(k.name),
                           .icon = theme.icons.*k.icon,
                           .size = 2,
                           .selected = selected,
                           .kind = k.kind,
                           .state = state},
                          theme)
      .key("icon-" + lower_word(k.name) + "-" + look);
}

// A row of the table: its state's name, then one button of each kind.
template <class Kinds, class Build>
El state_row(std::string key, std::string_view heading_text, const Kinds& kinds, float column, Build build,
             const KitTheme& theme) {
  std::vector<El> slots;
  // The heading fills the first slot, which is why the section widths start from
  // `STATE_HEADING_WIDTH`.
  slots.push_back(heading(heading_text, STATE_HEADING_WIDTH, TABLE_ROW_HEIGHT, theme));
  for (const auto& k : kinds) slots.push_back(slot(build(k), column, TABLE_ROW_HEIGHT));
  return slot_row(std::move(key), std::move(slots));
}

// Read with the same index as `ALL_STATES`, so both need the same order, and a state added there
// needs a heading here or the lookup runs past the end.
constexpr std::array<std::string_view, 5> STATE_HEADINGS = {"Normal", "Hover", "Pressed", "Focus", "Disabled"};

}  // namespace

El push_button_section(const KitTheme& theme) {
  std::vector<El> rows;
  for (std::size_t i = 0; i < std::size(ALL_STATES); ++i) {
    const ControlState state = ALL_STATES[i];
    // The callback captures the loop's `state` by reference, which works because `state_row` calls
    // it before returning and does not keep it.
    rows.push_back(state_row(
        "row-" + std::string(state_word(state)), STATE_HEADINGS[i], GALLERY_BUTTON_KINDS, PUSH_COLUMN_WIDTH,
        [&](const NamedButtonKind& k) { return push_button_in(k, state, theme); }, theme));
  }
  // The heading and ten columns come to 56 + 70 * 10 = 756.
  return section("push-buttons", "Buttons", STATE_HEADING_WIDTH + PUSH_COLUMN_WIDTH * GALLERY_BUTTON_KINDS.size(),
                 std::move(rows), theme, 0);
}

El icon_button_section(const KitTheme& theme) {
  std::vector<El> rows;
  for (std::size_t i = 0; i < std::size(ALL_STATES); ++i) {
    const ControlState state = ALL_STATES[i];
    rows.push_back(state_row(
        "row-" + std::string(state_word(state)), STATE_HEADINGS[i], GALLERY_ICON_KINDS, ICON_COLUMN_WIDTH,
        [&](const NamedIconKind& k) { return icon_button_in(k, state, false, theme); }, theme));
  }
  // Being selected is a flag and not one of the control states, so this row is added after the
  // loop over the states.
  rows.push_back(state_row(
      "row-selected", "Selected", GALLERY_ICON_KINDS, ICON_COLUMN_WIDTH,
      [&](const NamedIconKind& k) { return icon_button_in(k, ControlState::Normal, true, theme); }, theme));
  // Five narrower columns give 56 + 32 * 5 = 216.
  return section("icon-buttons", "Icon buttons", STATE_HEADING_WIDTH + ICON_COLUMN_WIDTH * GALLERY_ICON_KINDS.size(),
                 std::move(rows), theme, 0);
}

// Collects three separate lists of buttons first and wraps each in a row afterwards, so a row can
// hold any number of buttons and needs no column widths.
El button_size_section(const KitTheme& theme) {
  constexpr float row_height = 40;
  std::vector<El> standard, large, extras;
  for (std::uint8_t size = 0; size < 5; ++size) {
    // `std::to_string` promotes the byte to an int, so the label shows the digit, as in "Size 3",
    // and not a character with that code.
    standard.push_back(Button::view({.label = "Size " + std::to_string(size), .size = size}, theme)
                           .key("size-" + std::to_string(size)));
  }
  for (std::uint8_t size = 0; size < 3; ++size) {
    large.push_back(Button::view({.label = "Large " + std::to_string(size), .large_scale = true, .size = size}, theme)
                        .key("large-" + std::to_string(size)));
  }
  extras.push_back(Button::view({.label = "Search", .icon = theme.icons.icon_search, .size = 2}, theme).key("with-icon"));
  for (const ButtonKind kind : {ButtonKind::Ghost, ButtonKind::Subtle, ButtonKind::Faint}) {
    // Reuses the table's name for the kind, so the label here reads the same as in the push button
    // section.
    const std::string name(GALLERY_BUTTON_KINDS[static_cast<std::size_t>(kind)].name);
    extras.push_back(Button::view({.label = name, .size = 2, .selected = true, .kind = kind}, theme)
                         .key("selected-" + lower_word(name)));
  }
  // The fixed height keeps the rows evenly spaced although the buttons in them differ in size;
  // each button is centred on its row.
  const auto row_of = [&](std::string key, std::vector<El> buttons) {
    return El::group()
        .key(std::move(key))
        .direction(kelp::el::FlexDirection::Row)
        .height(row_height)
        .gap(8)
        .align_items(kelp::el::item_align::center)
        .children(std::move(buttons));
  };
  std::vector<El> rows;
  rows.push_back(row_of("standard", std::move(standard)));
  rows.push_back(row_of("large", std::move(large)));
  rows.push_back(row_of("extras", std::move(extras)));
  // This width is a plain number and not computed from the rows, so it has to be checked by hand
  // when buttons are added or labels get longer.
  return section("button-sizes", "Sizes, icon, selected", 376, std::move(rows), theme, 0);
}

}  // namespace kelp_kit::gallery
