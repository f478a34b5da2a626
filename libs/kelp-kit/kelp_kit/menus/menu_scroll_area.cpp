#include <string>
#include <utility>

#include "kelp_kit/menus/menu.h"
#include "kelp_kit/text_box/scroll_column.h"

namespace kelp_kit {

// The scroll area group the overlay scroll bar lays its track over; it is as
// tall as the rows unless the panel's height is limited, then it shrinks and
// the rows scroll.
El menu_scroll_area(const KitTheme&, const std::string& key, El rows) {
  return El::column()
      .key(key + "-scroll-area")
      .width_percent(1)
      .flex_shrink(1)
      .min_width(0)
      .min_height(0)
      .child(scroll_column(std::move(rows)));
}

}  // namespace kelp_kit
