/*
 * Both helpers expand the element's style to its full form, change a few fields and compact it
 * back, so settings they do not name keep their values.
 */
#include "kelp_kit/text_box/flex_style.h"

#include <utility>

namespace kelp_kit {
namespace {

using FullStyle = kelp_layout::style::FullStyle;

template <class Write>
El flex_style_rewrite(El el, Write write) {
  FullStyle full = el.style().expand();
  write(full);
  el.set_style(kelp_layout::style::Style::compact(std::move(full)));
  return el;
}

}  // namespace

El grow_from_content(El el) {
  return flex_style_rewrite(std::move(el), [](FullStyle& s) {
    s.flex_grow = 1;
    s.flex_shrink = 1;
    s.flex_basis = kelp::el::Length::auto_();
    // Under flexbox rules an automatic minimum would stop the shrinking at the content's width.
    s.min_size.width = kelp::el::Length::points(0);
  });
}

El align_self_center(El el) {
  return flex_style_rewrite(std::move(el),
                            [](FullStyle& s) { s.align_self = box_layout::Align::of(kelp::el::item_align::center); });
}

}  // namespace kelp_kit
