/*
 * Provides the layout pieces the sections share. section() stacks a title over a column of rows,
 * slot() gives a control a box of fixed size, and slot_row() and heading() build tables out of
 * such boxes.
 */
#include "kelp_kit/gallery/gallery_cells.h"

#include <utility>

namespace kelp_kit::gallery {

// There is no default label, so a compiler that warns about unhandled enumerators can point out a
// new state. The return after the switch covers values that match no case.
std::string_view state_word(ControlState state) {
  switch (state) {
    case ControlState::Normal:
      return "normal";
    case ControlState::Hover:
      return "hover";
    case ControlState::Pressed:
      return "pressed";
    case ControlState::Focus:
      return "focus";
    case ControlState::Disabled:
      return "disabled";
  }
  return "normal";
}

// The inner column holds the rows with their own `row_gap`, so the distance of 8 between title and
// rows stays the same when a table sets its row gap to 0.
El section(std::string key, std::string_view title, float width, std::vector<El> rows, const KitTheme& theme,
           float row_gap) {
  return El::column()
      .key(std::move(key))
      .width(width)
      .gap(8)
      .align_items(kelp::el::item_align::start)
      .child(styled_text(std::string(title), theme.text_styles.small_strong, theme.colors.text_muted).key("title"))
      .child(El::column()
                 .key("rows")
                 .width_percent(1)
                 .gap(row_gap)
                 .align_items(kelp::el::item_align::start)
                 .children(std::move(rows)));
}

El slot(El control, float width, float height) {
  return El::group()
      .direction(kelp::el::FlexDirection::Row)
      .size(width, height)
      .align_items(kelp::el::item_align::center)
      .child(std::move(control));
}

El slot_row(std::string key, std::vector<El> slots) {
  return El::group().key(std::move(key)).direction(kelp::el::FlexDirection::Row).children(std::move(slots));
}

El heading(std::string_view text, float width, float height, const KitTheme& theme) {
  return slot(styled_text(std::string(text), theme.text_styles.small, theme.colors.text_faint), width, height);
}

}  // namespace kelp_kit::gallery
