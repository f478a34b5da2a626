#include <string>
#include <utility>

#include "kelp_kit/menus/menu.h"
#include "kelp_kit/scroll_bar/scroll_bar.h"
#include "kelp_kit/text_box/scroll_column.h"

namespace kelp_kit {

// The rows in a scroll viewport with the kit's overlay scroll bar over its
// right edge; the area is as tall as the rows unless the panel's height is
// limited, then it shrinks and the rows scroll.
El menu_scroll_area(const KitTheme& theme, const std::string& key, El rows) {
  return ScrollBar::view(theme, key + "-scroll-area", "scroll", scroll_column(std::move(rows)))
      .width_percent(1)
      .flex_shrink(1)
      .min_width(0)
      .min_height(0);
}

}  // namespace kelp_kit
