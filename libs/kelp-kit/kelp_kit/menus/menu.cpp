/*
 * Turns a menu record into a panel element, moving each entry into a row and collecting the panels
 * of open submenus in the caller's layers. The view picks the look once, visits the entries in
 * order to fill a column, and wraps that column in a scroll area inside the decorated panel. Items
 * are built by `menu_item_view`, which calls back into `Menu::view` for an open submenu, so
 * nesting is handled by recursion.
 */
#include "kelp_kit/menus/menu.h"

#include <string>
#include <utility>

#include "kelp/el/paint.h"
#include "kelp_kit/menus/menu_item.h"
#include "kelp_kit/menus/menu_look.h"

namespace kelp_kit {
namespace {

// A line across the panel's whole inner width, reaching into the rows' padding.
El menu_separator(std::size_t index, const MenuLook& look) {
  // The negative side margins cancel the column's padding: with a padding of 4 the line starts 4
  // further left and ends 4 further right than the rows.
  const float p = look.rows_padding;
  El el = El::group().key("sep" + std::to_string(index)).height(1).background(look.separator).a11y_hidden();
  kelp::el::Style& s = el.style_mut();
  s.set_margin_top(p);
  s.set_margin_bottom(p);
  s.set_margin_left(-p);
  s.set_margin_right(-p);
  return el;
}

El menu_section(std::string text, std::size_t index, const MenuLook& look) {
  El row = El::group()
               .key("label" + std::to_string(index))
               .direction(kelp::el::FlexDirection::Row)
               .align_items(kelp::el::item_align::center);
  return menu_section_box(std::move(row), look)
      .child(styled_text(std::move(text), look.section_style, look.section_color));
}

// Visits one entry and lives only for that call, as it holds references. The visit moves the
// content out, so an entry can be drawn once, and an item entry must hold a non-null pointer.
struct MenuEntryView {
  std::size_t index;
  const Menu& menu;
  const MenuLook& look;
  const KitTheme& theme;
  Layers& layers;

  El operator()(menu_entry::Item& e) const {
    return menu_item_view(std::move(*e.item), index, menu, look, theme, layers);
  }
  El operator()(menu_entry::Separator&) const { return menu_separator(index, look); }
  El operator()(menu_entry::Section& e) const { return menu_section(std::move(e.text), index, look); }
};

El menu_rows(Menu& menu, const MenuLook& look, const KitTheme& t, Layers& layers) {
  El rows = El::column()
                .key("rows")
                .align_items(kelp::el::item_align::stretch)
                .padding(look.rows_padding);
  // Takes the entries out first, so that items can be moved into their rows while the visitor sees
  // the menu as const; the rows still need its `key` and `framed`.
  std::vector<MenuEntry> entries = std::move(menu.entries);
  // The index counts entries of every kind: item, separator, item gives the keys "-item0" (after
  // the menu key), "sep1" and "-item2". Inserting an entry therefore renames the rows after it.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    rows = std::move(rows).child(std::visit(MenuEntryView{i, menu, look, t, layers}, entries[i]));
  }
  return rows;
}

El menu_panel_look(El el, const MenuLook& look, const KitTheme& t) {
  el = std::move(el).background(look.panel_fill).radius(look.panel_radius);
  if (look.panel_border) el = std::move(el).border(1, *look.panel_border);
  return apply_shadows(std::move(el), t, *look.shadows);
}

}  // namespace

Menu Menu::push_item(Menu menu, MenuItem item) {
  // The item sits behind a pointer because a `MenuItem` can itself contain entries. That makes a
  // `Menu` move-only, hence the passing in and handing back by value.
  menu.entries.emplace_back(menu_entry::Item{std::make_unique<MenuItem>(std::move(item))});
  return menu;
}

El Menu::view(Menu menu, const KitTheme& theme, Layers& layers) {
  const MenuLook look = menu_look(theme, menu.framed);
  // Must run before the panel is returned but leaves `menu.key` intact, which the panel and the
  // scroll area still use.
  El rows = menu_rows(menu, look, theme, layers);
  El panel = El::column()
                 .role("menu")
                 .key(menu.key + "-menu")
                 .composite()
                 .min_width(menu.min_width)
                 .align_items(kelp::el::item_align::stretch);
  return menu_panel_look(std::move(panel), look, theme).child(menu_scroll_area(theme, menu.key, std::move(rows)));
}

}  // namespace kelp_kit
