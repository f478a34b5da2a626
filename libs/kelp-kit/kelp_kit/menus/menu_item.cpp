/*
 * Builds one row of a menu and, if its submenu is open, appends that submenu's panel to the
 * layers. The row is assembled from the outside in: box and key, accessibility, fill, the content
 * with icon and texts, then the trailing parts. The item is used up along the way, so steps that
 * read a text come before the step that moves it. An open submenu goes through `Menu::view`, which
 * comes back here for its own items.
 */
#include "kelp_kit/menus/menu_item.h"

#include <string>
#include <utility>

#include "kelp/el/paint.h"
#include "kelp_kit/text_box/flex_style.h"

namespace kelp_kit {
namespace {

// Used twice: between the parts of the row and, inside the content, between leading element, icon
// and text.
constexpr float kMenuItemGap = 8;

struct MenuItemColors {
  Color label;
  Color icon;  // the leading icon
  Color mark;  // the check mark
};

// Disabled is decided before destructive, so a disabled destructive item shows no danger colour.
// An enabled one gets danger for label and icon, while its check mark keeps the plain icon colour.
MenuItemColors menu_item_colors(const MenuItem& item, const MenuLook& look) {
  const bool disabled = item.state == ControlState::Disabled;
  if (disabled) return {look.disabled_label_color, look.icon_color, look.icon_color};
  return {item.destructive ? look.danger : look.label_color, item.destructive ? look.danger : look.icon_color,
          look.icon_color};
}

El menu_item_label(const std::string& label, const MenuLook& look, const Color& color) {
  return styled_text(label, look.label_style, color).key("label").truncate();
}

// Moves the description out of the item, so `menu_item_accessibility` has to read it earlier.
// Without a description the label is returned bare, with no "text" column around it.
El menu_item_text(MenuItem& item, const MenuLook& look, const Color& label_color) {
  El label = menu_item_label(item.label, look, label_color);
  if (!item.description) return label;
  El description = styled_text(std::move(*item.description), look.description_style, look.description_color)
                       .key("description")
                       .truncate();
  return grow_from_content(El::column().key("text").gap(2)).child(std::move(label)).child(std::move(description));
}

El menu_item_content(MenuItem& item, const MenuLook& look, const MenuItemColors& colors) {
  // Hidden from access as a whole, because the row itself carries the label and the description.
  El row = grow_from_content(El::group()
                                 .key("content")
                                 .direction(kelp::el::FlexDirection::Row)
                                 .gap(kMenuItemGap)
                                 .align_items(kelp::el::item_align::center)
                                 .a11y_hidden())
               .child_opt(std::move(item.leading));
  if (item.icon != nullptr) row = std::move(row).child(El::icon(item.icon->drawing, 14).key("icon").color(colors.icon));
  return std::move(row).child(menu_item_text(item, look, colors.label));
}

// The line height of 11 in a height of 16 leaves 2.5 above and below the text once centred.
El menu_item_badge(std::string badge, const KitTheme& t) {
  return El::group()
      .key("badge")
      .direction(kelp::el::FlexDirection::Row)
      .height(16)
      .padding_x(4)
      .radius(2)
      .background(t.colors.layer_2)
      .border(0.5f, t.colors.hairline)
      .align_items(kelp::el::item_align::center)
      .justify_content(kelp::el::content_align::center)
      .a11y_hidden()
      .child(styled_text(std::move(badge), with_line_height(t.text_styles.small_strong, 11), t.colors.text_muted));
}

// An unchecked mark is still there at opacity 0, so it takes up its 16 points and the row does not
// shift when the check toggles. Items that are not checkable have no indicator at all.
El menu_item_indicator(bool checked, const Color& color, const KitTheme& t) {
  return El::group()
      .key("indicator")
      .size(16, 16)
      .align_items(kelp::el::item_align::center)
      .justify_content(kelp::el::content_align::center)
      .a11y_hidden()
      .child(El::icon(t.icons.icon_check_small->drawing, 14).color(color).opacity(checked ? 1 : 0));
}

// The accessible description: the description and the badge, comma-joined.
std::optional<std::string> menu_item_description(const MenuItem& item) {
  // "Slow" with the badge "Beta" reads as "Slow, Beta"; with neither, the result is empty and the
  // caller sets no description.
  if (item.description && item.badge) return *item.description + ", " + *item.badge;
  if (item.description) return item.description;
  return item.badge;
}

// The optional fields decide whether a property exists and their values what it says: a closed
// submenu is reported as collapsed, an item without one gets no expanded state.
El menu_item_accessibility(El el, const MenuItem& item) {
  el = std::move(el).label(item.label);
  if (item.checked) el = std::move(el).toggled(*item.checked ? kelp::el::Toggled::on : kelp::el::Toggled::off);
  if (item.shortcut) el = std::move(el).shortcut(*item.shortcut);
  if (auto description = menu_item_description(item)) el = std::move(el).description(std::move(*description));
  if (item.submenu) el = std::move(el).expanded(item.submenu_open);
  return el;
}

El menu_item_fill(El el, const MenuItem& item, const MenuLook& look) {
  const bool open_submenu = item.submenu && item.submenu_open;
  // An open submenu keeps its parent row highlighted after the pointer has moved into the submenu,
  // and is tested ahead of the disabled state.
  if (item.state == ControlState::Hover || open_submenu) return std::move(el).background(look.highlight);
  if (item.state == ControlState::Disabled) return el;
  // The remaining states get the highlight as the live hover colour, in slot 0, and no fixed fill.
  return std::move(el).further_color(0, look.highlight);
}

El menu_item_trailing(El el, MenuItem& item, const MenuLook& look, const MenuItemColors& colors, const KitTheme& t) {
  if (item.shortcut) {
    el = std::move(el).child(
        styled_text(*item.shortcut, with_line_height(t.text_styles.small_strong, 11), t.colors.text_faint)
            .key("shortcut")
            .a11y_hidden());
  }
  if (item.badge) el = std::move(el).child(menu_item_badge(*item.badge, t));
  if (item.checked) el = std::move(el).child(menu_item_indicator(*item.checked, colors.mark, t));
  if (item.submenu) {
    el = std::move(el).child(
        El::icon(t.icons.icon_caret_right->drawing, 16).key("chevron").color(look.chevron).a11y_hidden());
  }
  return el;
}

// The open submenu's panel, placed to the right of the item with top edges
// aligned, then the panels of its own open submenus.
void menu_item_submenu(MenuItem& item, const std::string& item_key, const Menu& menu, const KitTheme& t,
                       Layers& layers) {
  // A closed submenu is not built at all; its entries are dropped together with the item.
  if (!item.submenu || !item.submenu_open) return;
  Layers nested;
  // Inherits `framed`, while the minimum width falls back to the default 160 whatever the parent
  // uses. Taking the entries leaves the optional engaged.
  El panel = Menu::view({.key = item_key + "-sub", .entries = std::move(*item.submenu), .framed = menu.framed}, t,
                        nested);
  layers.push_back(anchor_popover(std::move(panel), t, item_key, Placement::RightStart, 0));
  // Appended after their parent, so each panel follows the one that holds its anchor row.
  for (El& layer : nested) layers.push_back(std::move(layer));
}

}  // namespace

El menu_item_view(MenuItem item, std::size_t index, const Menu& menu, const MenuLook& look, const KitTheme& theme,
                  Layers& layers) {
  // With the menu key "mic" and index 1 this is "mic-item1"; the submenu uses it both as its
  // anchor and as the start of its own keys.
  const std::string key = menu.key + "-item" + std::to_string(index);
  const bool disabled = item.state == ControlState::Disabled;
  const MenuItemColors colors = menu_item_colors(item, look);
  El el = menu_item_box(El(item.checked ? "menuitemcheckbox" : "menuitem"), look, item.description.has_value())
              .key(key)
              .radius(look.item_radius)
              .direction(kelp::el::FlexDirection::Row)
              .gap(kMenuItemGap)
              .align_items(kelp::el::item_align::center);
  // Has to precede the content, which moves the description text out of the item.
  el = menu_item_accessibility(std::move(el), item);
  el = menu_item_fill(std::move(el), item, look);
  el = std::move(el).child(menu_item_content(item, look, colors));
  el = menu_item_trailing(std::move(el), item, look, colors, theme);
  // The framed look is not dimmed as a whole; there the disabled label colour has to carry the
  // difference.
  if (disabled && !look.framed) el = std::move(el).opacity(el.paint().opacity * 0.5f);
  el = std::move(el)
           .interaction_flag(!disabled)
           .selected(item.checked.value_or(false))
           .element_flag(disabled);
  // The panel becomes a layer of its own instead of a child of the row, so neither the row's
  // opacity nor the modifiers below are applied to it.
  menu_item_submenu(item, key, menu, theme, layers);
  // Passing `!disabled` is what makes the modifiers of a disabled item drop out unapplied.
  return apply_modifiers(std::move(item.modifiers), std::move(el), !disabled);
}

}  // namespace kelp_kit
