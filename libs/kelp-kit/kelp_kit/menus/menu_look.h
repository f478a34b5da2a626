#pragma once
// The menu's two looks: the normal one and the framed one, with its border,
// softer shadow and caption-sized headings.

#include <optional>

#include "kelp_kit/controls/shared.h"

namespace kelp_kit {

struct MenuLook {
  bool framed = false;
  Color panel_fill;
  float panel_radius = 0;
  std::optional<Color> panel_border;  // 1 point wide
  const ShadowList* shadows = nullptr;
  float rows_padding = 0;
  Color separator;
  TextStyle section_style;
  Color section_color;
  float item_radius = 0;
  TextStyle label_style;
  Color label_color;
  Color disabled_label_color;
  TextStyle description_style;
  Color description_color;
  Color icon_color;  // icons and check marks
  Color highlight;
  Color chevron;
  Color danger;  // label and icon of a live destructive item
};

MenuLook menu_look(const KitTheme& theme, bool framed);

// A section heading's row and an item's box, sized and padded by the look.
El menu_section_box(El el, const MenuLook& look);
El menu_item_box(El el, const MenuLook& look, bool with_description);

}  // namespace kelp_kit
