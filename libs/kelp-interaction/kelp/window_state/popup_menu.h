#pragma once
// A pop-up menu as a value: a context or choice menu that a handler asks for,
// its items, the rules it must meet before it opens, where an open menu is
// placed, and its JSON form for the tooling.

#include <array>
#include <expected>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/error.h"

namespace kelp::window_state {

struct PopupMenu;

struct MenuItem {
  std::string id;
  std::string title;
  std::optional<std::string> symbol;
  std::optional<std::string> key_equivalent;  // the chord's lower-case text form
  bool enabled = true;
  bool checked = false;
};

struct Separator {};

struct Submenu {
  std::string title;
  std::shared_ptr<const PopupMenu> menu;
};

using PopupItem = std::variant<MenuItem, Separator, Submenu>;

struct PopupMenu {
  std::vector<PopupItem> items;
  std::optional<std::string> selected;  // the current choice, as in a combo box

  // Appends one item and gives the menu back (builder style).
  PopupMenu push(PopupItem item) &&;
  // Every id non-empty and unique over the whole tree, `seen` shared with the submenus.
  std::expected<void, base::Error> validate(std::set<std::string, std::less<>>& seen) const;
  // The item with `id`, depth first in list order through the submenus; separators never match.
  const MenuItem* find(std::string_view id) const;
  std::string to_json() const;
};

// An anchor rectangle: x, y, width, height.
using AnchorRect = std::array<float, 4>;

// A validated menu as it opens.
struct OpenPopup {
  PopupMenu menu;
  std::optional<std::string> highlighted;  // `selected` when it names a top-level item
  float x = 0, y = 0;
  bool anchored = false;  // to an element rather than a point
  float min_width = 0;
  AnchorRect anchor{};

  // An element-anchored menu with nothing highlighted opens below the element.
  static OpenPopup make(PopupMenu menu, bool anchored, AnchorRect anchor);
};

}  // namespace kelp::window_state
