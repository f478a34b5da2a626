#pragma once
// One item of a menu: its content row and trailing parts, its look and its
// accessibility, and the panel of its submenu while that is open.

#include <cstddef>

#include "kelp_kit/menus/menu.h"
#include "kelp_kit/menus/menu_look.h"

namespace kelp_kit {

// The item at position `index` among the menu's entries; an open submenu's
// panel, and those of its own open submenus, go to `layers`.
El menu_item_view(MenuItem item, std::size_t index, const Menu& menu, const MenuLook& look, const KitTheme& theme,
                  Layers& layers);

}  // namespace kelp_kit
