#pragma once
// The kit's pop-up menu: a floating card of items, separators and section
// headings, with icons, descriptions, shortcut texts, badges, check marks
// and nested submenus. Like every kit control it keeps no state: the caller
// passes which submenu is open, which item is highlighted and which are
// checked on every frame, and hears of presses through each item's
// modifiers. Arrow keys and type-ahead are the runtime's, inside the panel's
// item group.

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "kelp_kit/controls/shared.h"
#include "kelp_kit/menus/popover.h"

namespace kelp_kit {

// What a caller shows above everything else, in order, after its main view.
using Layers = std::vector<El>;

struct MenuItem;

namespace menu_entry {
struct Item {
  std::unique_ptr<MenuItem> item;
};
struct Separator {};
struct Section {
  std::string text;
};
}  // namespace menu_entry
using MenuEntry = std::variant<menu_entry::Item, menu_entry::Separator, menu_entry::Section>;

struct MenuItem {
  std::optional<El> leading;  // first in the content row, before the icon
  std::string label;          // visible and accessible
  Modifiers modifiers;        // dropped unapplied while disabled
  std::optional<std::string> shortcut;
  std::optional<std::string> badge;
  std::optional<std::string> description;  // a second, smaller line
  std::optional<std::vector<MenuEntry>> submenu;
  bool submenu_open = false;
  const KitIcon* icon = nullptr;  // null: none
  bool destructive = false;
  std::optional<bool> checked;  // absent: not checkable
  ControlState state = ControlState::Normal;  // `Hover` highlights, `Disabled` disables
};

// An element the menu button puts into the layers just before the menu (a
// backdrop), and a change it makes to the finished, placed menu.
struct MenuLayer {
  El element;
  ElementModifier modifier;
};

// A point in the space of the element that holds the layers.
struct MenuPoint {
  float x = 0, y = 0;
};

// The menu; the fields marked "button" are read only by `MenuButton::view`.
struct Menu {
  std::optional<El> trigger;         // button: the trigger's content
  std::optional<MenuLayer> layer;    // button
  std::string key;                   // base of every key of the menu
  std::vector<MenuEntry> entries;    // in display order
  std::optional<MenuPoint> point;    // button: open here instead of at the trigger
  float gap = 6;                     // button: points between anchor and menu
  float min_width = 160;             // of the panel, points
  bool open = false;                 // button
  bool framed = false;               // the framed look; submenus inherit it
  bool trigger_keeps_expanded = false;  // button
  Placement placement = Placement::BelowStart;  // button

  static Menu push_item(Menu menu, MenuItem item);
  // The panel; the panels of open submenus go to `layers`, each followed by
  // those of its own open submenus.
  static El view(Menu menu, const KitTheme& theme, Layers& layers);
};

// The menu's rows in a scroll viewport that shrinks when the panel's height
// is limited.
El menu_scroll_area(const KitTheme& theme, const std::string& key, El rows);

}  // namespace kelp_kit
