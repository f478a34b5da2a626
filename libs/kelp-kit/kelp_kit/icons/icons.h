#pragma once
// The kit's icon table: small SVG drawings painted in `currentColor`, so the
// element that shows one decides its colour (its tint) and its size. Controls
// take their drawings from the theme's icon slots, never from the table.

#include <array>
#include <string_view>

#include "kelp/text/icon.h"

namespace kelp_kit {

struct KitIcon {
  std::string_view key;  // unique in the table
  // The markup without its enclosing `svg` element (`drawing.markup`) and the
  // side of its square view box in drawing units (`drawing.size`). Its
  // address is the icon's identity for the glyph cache.
  kelp::text::IconSource drawing;
};

extern const std::array<KitIcon, 15> ICONS;

// The table's row with `key`; a key outside the table stops the program.
const KitIcon& kit_icon(std::string_view key);

}  // namespace kelp_kit
