/*
 * Builds a full-width column that clips sideways and scrolls vertically; its zero minimums let a
 * parent squeeze it below the content's size.
 */
#include "kelp_kit/text_box/scroll_column.h"

#include <utility>

namespace kelp_kit {

El scroll_column(El content) {
  constexpr float kEdge = 16;
  return El::column()
      .key("scroll")
      .width_percent(1)
      .flex_shrink(1)
      .min_width(0)
      .min_height(0)
      .overflow(kelp::el::Overflow::Hidden, kelp::el::Overflow::Scroll)
      .scroll_edges(kEdge, kEdge)
      .child(std::move(content));
}

}  // namespace kelp_kit
