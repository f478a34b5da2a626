/*
 * Builds four gallery sections: text boxes, comboboxes with a menu button, an open menu panel and
 * a scroll bar. A section function collects finished elements in a vector and moves it into
 * section(), which adds the title and the column. The looks come from the configuration handed to
 * the controls' view functions, so adding a look means pushing one more element. The scroll bar
 * section also replaces the ambient scroll bar context while it builds, and that replacement has
 * to be in place before the bar is made.
 */
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kelp/el/scroll_bar_context.h"
#include "kelp_kit/controls/button.h"
#include "kelp_kit/gallery/gallery_cells.h"
#include "kelp_kit/gallery/gallery_sections.h"
#include "kelp_kit/menus/combobox.h"
#include "kelp_kit/menus/menu.h"
#include "kelp_kit/menus/menu_button.h"
#include "kelp_kit/scroll_bar/scroll_bar.h"
#include "kelp_kit/text_box/scroll_column.h"
#include "kelp_kit/text_box/text_box.h"

namespace kelp_kit::gallery {

namespace {

constexpr float FIELD_WIDTH = 200;

// The key is put on the finished element, while combobox_in below has to write it into the
// configuration before the view is built.
El text_box_in(std::string key, std::string text, ControlState state, const KitTheme& theme) {
  return TextBox::view({.edit = EditState::from_text(text), .placeholder = "Search", .width = FIELD_WIDTH, .state = state},
                       theme)
      .key(std::move(key));
}

// Whatever key, placeholder or width the caller put in `face` is overwritten here, so callers set
// only what differs between the looks.
El combobox_in(std::string key, Combobox face, const KitTheme& theme) {
  face.key = std::move(key);
  face.placeholder = "Choose a microphone";
  face.width = FIELD_WIDTH;
  return Combobox::view(std::move(face), theme);
}

MenuItem menu_item_in(std::string label) { return MenuItem{.label = std::move(label)}; }

}  // namespace

El text_box_section(const KitTheme& theme) {
  std::vector<El> rows;
  rows.push_back(text_box_in("field-empty", "", ControlState::Normal, theme));
  rows.push_back(text_box_in("field-filled", "Hello there", ControlState::Normal, theme));
  rows.push_back(text_box_in("field-focus", "Focused", ControlState::Focus, theme));
  rows.push_back(text_box_in("field-disabled", "Disabled", ControlState::Disabled, theme));
  // This row and the two after it need fields that text_box_in has no parameter for, so they call
  // the view themselves and repeat the shared width. Designated initialisers must follow the order
  // in which the struct declares its members, so a new field can't be slotted in just anywhere.
  rows.push_back(TextBox::view({.edit = EditState::from_text("Clear me"),
                                .placeholder = "Search",
                                .width = FIELD_WIDTH,
                                .leading_icon = theme.icons.icon_search,
                                .clearable = true},
                               theme)
                     .key("field-clearable"));
  rows.push_back(TextBox::view({.edit = EditState::from_text("Not a word"),
                                .placeholder = "Word",
                                .width = FIELD_WIDTH,
                                .invalid = true},
                               theme)
                     .key("field-invalid"));
  // The text holds one line break, so it fills exactly the two lines asked for.
  rows.push_back(TextBox::view_plain(
                     {.edit = EditState::from_text("Two lines\nof notes"), .placeholder = "Notes", .width = FIELD_WIDTH, .lines = 2},
                     theme)
                     .key("field-area"));
  return section("text-boxes", "Text box", FIELD_WIDTH, std::move(rows), theme);
}

El combobox_section(const KitTheme& theme) {
  std::vector<El> rows;
  rows.push_back(combobox_in("combo-compact", {.selected = "Default"}, theme));
  rows.push_back(combobox_in("combo-field", {.selected = "USB microphone", .field = true}, theme));
  // No selection is given, so the placeholder set by combobox_in is the only text this row passes
  // on.
  rows.push_back(combobox_in("combo-empty", {.field = true}, theme));
  rows.push_back(combobox_in("combo-focus", {.selected = "Focused", .field = true, .state = ControlState::Focus}, theme));
  rows.push_back(
      combobox_in("combo-disabled", {.selected = "Disabled", .field = true, .state = ControlState::Disabled}, theme));
  rows.push_back(combobox_in("combo-invalid", {.selected = "Unplugged", .invalid = true, .field = true}, theme));
  Menu menu{.trigger = Button::view({.label = "More", .size = 2, .kind = ButtonKind::Outline}, theme), .key = "more"};
  // push_item takes the menu by value and hands it back, hence the move in and the assignment of
  // the result. Dropping the assignment would leave `menu` moved from.
  menu = Menu::push_item(std::move(menu), menu_item_in("Copy"));
  // Handed to MenuButton::view and then dropped at the end of the function, so nothing placed in
  // it becomes part of the section.
  Layers closed_layers;
  rows.push_back(MenuButton::view(std::move(menu), theme, closed_layers));
  return section("comboboxes", "Combobox, menu button", FIELD_WIDTH, std::move(rows), theme);
}

El menu_section(const KitTheme& theme) {
  std::vector<MenuEntry> entries;
  // Moves the item to the heap and appends it to `entries`, which is captured by reference. The
  // order of the calls below is therefore the order of the entries in the menu.
  const auto item = [&](MenuItem i) { entries.emplace_back(menu_entry::Item{std::make_unique<MenuItem>(std::move(i))}); };
  entries.emplace_back(menu_entry::Section{"Edit"});
  item({.label = "Copy", .shortcut = "Ctrl+C", .icon = theme.icons.icon_copy});
  item({.label = "Highlighted", .state = ControlState::Hover});
  item({.label = "Word count", .checked = true});
  // Sets `checked` to false explicitly, where the Copy item leaves it out, so the gallery covers
  // both a given false and an absent value.
  item({.label = "Timestamps", .checked = false});
  item({.label = "Spelling", .badge = "New", .description = "Words you add"});
  // A submenu is given but has no entries, which is enough for a panel that is only looked at.
  item({.label = "More", .submenu = std::vector<MenuEntry>{}});
  entries.emplace_back(menu_entry::Separator{});
  item({.label = "Unavailable", .state = ControlState::Disabled});
  item({.label = "Delete", .destructive = true});
  Layers submenus;
  // Builds the panel directly instead of going through MenuButton, so it needs no trigger and can
  // be placed in the section like an ordinary row. `entries` is moved from after this call.
  El panel = Menu::view({.key = "gallery-menu", .entries = std::move(entries)}, theme, submenus);
  std::vector<El> rows;
  rows.push_back(std::move(panel));
  return section("menu", "Menu", 200, std::move(rows), theme);
}

El scroll_bar_section(const KitTheme& theme) {
  // Twelve lines of 24 make 288 points of content, and the viewport below is 5 * 24 = 120 points
  // high, so 120 / 288 gives the five twelfths. Changing the height of a line keeps that ratio,
  // but changing the number of lines doesn't.
  constexpr float width = 96, row_height = 24;
  std::vector<El> lines;
  for (int i = 1; i <= 12; ++i) {
    lines.push_back(styled_text("Line " + std::to_string(i), theme.text_styles.body, theme.colors.label)
                        .key("line-" + std::to_string(i))
                        .height(row_height)
                        .padding_x(8));
  }
  // Five of the twelve lines show: the thumb is five twelfths of the track.
  El viewport = scroll_column(El::column().children(std::move(lines))).size(width, 5 * row_height).clip();
  // The bar that stays shown, whatever the window's setting, so that it
  // shows without a scroll.
  kelp::el::ScrollBarContext shown = kelp::el::scroll_bar_context().value_or(kelp::el::ScrollBarContext{});
  // Only the mode is replaced. The other settings stay those of the context in force, or the
  // defaults where there is none.
  shown.mode = kelp::el::ScrollBarMode::Always;
  // The scope must have a name: an unnamed temporary would be destroyed at the end of this
  // statement, before ScrollBar::view runs. It lives until the function returns.
  const kelp::el::ScrollBarContextScope always(shown);
  El area = ScrollBar::view(theme, "gallery-scroll-area", "scroll", std::move(viewport))
                .radius(theme.radii[2])
                .background(theme.colors.surface);
  std::vector<El> rows;
  rows.push_back(std::move(area));
  return section("scroll-bar", "Scroll bar", width, std::move(rows), theme);
}

}  // namespace kelp_kit::gallery
