/*
 * Arranges the sections built elsewhere as four rows in one column of fixed size. The rows take
 * finished sections, so this code decides only their order and spacing, while a section sets its
 * own width.
 */
#include "kelp_kit/gallery/gallery.h"

#include <string>
#include <utility>
#include <vector>

#include "kelp_kit/gallery/gallery_sections.h"

namespace kelp_kit {

namespace {

// With padding on both sides, 1024 - 2 * 16 = 992 points are left for a row. The fields row uses
// 200 + 200 + 200 + 320 plus three gaps of 16, which is 968, so a wider section soon runs out of
// room.
constexpr float GALLERY_PADDING = 16;
constexpr float GALLERY_GAP = 16;

// Takes the sections by value and moves them in one by one. The fold over the comma operator runs
// left to right, so the arguments stand in the row in the order written.
template <class... Sections>
El gallery_row(std::string key, Sections... sections) {
  std::vector<El> children;
  children.reserve(sizeof...(sections));
  (children.push_back(std::move(sections)), ...);
  return El::group()
      .key(std::move(key))
      .direction(kelp::el::FlexDirection::Row)
      .gap(GALLERY_GAP)
      .align_items(kelp::el::item_align::start)
      .children(std::move(children));
}

// The status cards above the dialog, which is as wide as they are.
El notice_column(const KitTheme& theme) {
  return El::column()
      .key("notices")
      .gap(GALLERY_GAP)
      .align_items(kelp::el::item_align::start)
      .child(gallery::status_card_section(theme))
      .child(gallery::dialog_section(theme));
}

}  // namespace

El gallery_view(const KitTheme& theme) {
  using namespace gallery;
  return El::column()
      .key("kit-gallery")
      .label("Kit gallery")
      .size(GALLERY_WIDTH, GALLERY_HEIGHT)
      .padding(GALLERY_PADDING)
      .gap(GALLERY_GAP)
      .align_items(kelp::el::item_align::start)
      .background(theme.colors.background)
      .child(gallery_row("buttons", push_button_section(theme), icon_button_section(theme)))
      .child(gallery_row("toggles", checkbox_section(theme), switch_section(theme), button_size_section(theme),
                         key_hint_section(theme), scroll_bar_section(theme)))
      .child(gallery_row("values", radio_section(theme), progress_section(theme), loader_section(theme),
                         rolling_section(theme), chip_section(theme)))
      .child(gallery_row("fields", text_box_section(theme), combobox_section(theme), menu_section(theme),
                         notice_column(theme)));
}

}  // namespace kelp_kit
