#pragma once
// A menu placed next to its trigger. The view returns the trigger, which the
// caller puts where it likes; while the menu is open it appends the menu's
// layers (the caller's backdrop, a point anchor, the panel, the submenu
// panels) to the layers the caller draws after its view, so the trigger and
// the anchor come first in document order. Open and closed are the caller's.

#include "kelp_kit/menus/menu.h"

namespace kelp_kit {

struct MenuButton {
  static El view(Menu menu, const KitTheme& theme, Layers& layers);
};

}  // namespace kelp_kit
