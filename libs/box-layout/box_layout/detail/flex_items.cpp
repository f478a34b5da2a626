// The flex container as its items see it, and its children sorted into items.

#include <algorithm>
#include <utility>

#include "box_layout/detail/flex.h"

namespace box_layout::detail::flex {

// Items are aligned as if their axis ran forwards and place_items mirrors the result, so on a
// reversed axis a physical start must be handled as flex_end. Under row-reverse, start becomes
// flex_end and lands on the left once mirrored. The flex-relative, center and space keywords pass
// through, since mirroring already suits them.
std::uint8_t flip_start_end(std::uint8_t keyword, bool reversed) {
  if (!reversed) return keyword;
  if (keyword == content_align::start) return content_align::flex_end;
  if (keyword == content_align::end) return content_align::flex_start;
  return keyword;
}

std::uint8_t justify_keyword(const Container& c) {
  const Style& s = *c.style;
  return flip_start_end(s.justify_content.is_set() ? s.justify_content.keyword : content_align::flex_start,
                        c.main_reversed);
}

std::uint8_t align_content_keyword(const Container& c) {
  return c.style->align_content.is_set() ? c.style->align_content.keyword : content_align::stretch;
}

Container container_of(const Style& s, const LayoutInput& in) {
  Container c{container_box(s, in)};
  // The container keeps a pointer to the style, not a copy, so s must outlive it.
  c.style = &s;
  c.row = s.flex_direction == FlexDirection::Row || s.flex_direction == FlexDirection::RowReverse;
  c.main_reversed = s.flex_direction == FlexDirection::RowReverse || s.flex_direction == FlexDirection::ColumnReverse;
  c.wraps = s.flex_wrap != FlexWrap::NoWrap;
  c.cross_reversed = s.flex_wrap == FlexWrap::WrapReverse;
  const BoxModel& b = c.b;
  Size<AvailableSpace>& avail = c.avail;
  // The limit is written through avail into c.avail, and has to come before avail_main and
  // avail_cross are taken from it below. The max is a border-box size, so padding and border come
  // off first: a max width of 200 with 20 of them turns 300 available into 180.
  if (c.inherent) {
    // A max size limits the room the content may take.
    if (b.max.width && !c.inner.width && avail.width.is_definite())
      avail.width.value = std::min(avail.width.value, max0(*b.max.width - b.pb.width));
    if (b.max.height && !c.inner.height && avail.height.is_definite())
      avail.height.value = std::min(avail.height.value, max0(*b.max.height - b.pb.height));
  }
  c.main_gap = c.row ? c.column_gap : c.row_gap;
  c.cross_gap = c.row ? c.row_gap : c.column_gap;
  c.inner_main = main_of(c.inner, c.row);
  c.inner_cross = cross_of(c.inner, c.row);
  c.avail_main = main_of(avail, c.row);
  c.avail_cross = cross_of(avail, c.row);
  c.default_align = s.align_items.is_set() ? s.align_items.keyword : item_align::stretch;
  return c;
}

namespace {

Item item_of(const Container& c, NodeId node, const Style& cs) {
  const bool row = c.row;
  Item it{};
  it.node = node;
  it.style = &cs;
  it.b = box_model(cs, c.basis);
  const BoxModel& cb = it.b;
  // Flex-relative sides: a reversed axis starts at the physical end.
  it.margin_main_start = row ? cb.margin.left : cb.margin.top;
  it.margin_main_end = row ? cb.margin.right : cb.margin.bottom;
  it.margin_cross_start = row ? cb.margin.top : cb.margin.left;
  it.margin_cross_end = row ? cb.margin.bottom : cb.margin.right;
  it.auto_main_start = row ? cb.margin_auto.left : cb.margin_auto.top;
  it.auto_main_end = row ? cb.margin_auto.right : cb.margin_auto.bottom;
  it.auto_cross_start = row ? cb.margin_auto.top : cb.margin_auto.left;
  it.auto_cross_end = row ? cb.margin_auto.bottom : cb.margin_auto.right;
  // Each margin moves together with its auto flag. In row-reverse, a left margin of 10 and a right
  // one of 4 give a main start of 4 and a main end of 10.
  if (c.main_reversed) {
    std::swap(it.margin_main_start, it.margin_main_end);
    std::swap(it.auto_main_start, it.auto_main_end);
  }
  if (c.cross_reversed) {
    std::swap(it.margin_cross_start, it.margin_cross_end);
    std::swap(it.auto_cross_start, it.auto_cross_end);
  }
  // An auto margin counts as zero while sizes are worked out. This comes after the swaps because
  // the flags are flex-relative by now. align_main_axis later writes the main-axis shares, while
  // the cross margins stay zero and align_cross_axis shifts the item instead.
  if (it.auto_main_start) it.margin_main_start = 0;
  if (it.auto_main_end) it.margin_main_end = 0;
  if (it.auto_cross_start) it.margin_cross_start = 0;
  if (it.auto_cross_end) it.margin_cross_end = 0;
  it.pb_main = main_of(cb.pb, row);
  it.pb_cross = cross_of(cb.pb, row);
  it.grow = sane_factor(cs.flex_grow, 0);
  it.shrink = sane_factor(cs.flex_shrink, 1);
  it.min_main = main_of(cb.min, row);
  // Taken from the style's own limits. automatic_minimum may fill min_main later, so testing
  // min_main then could not tell a set limit from a derived one.
  it.main_limited = main_of(cb.min, row).has_value() || main_of(cb.max, row).has_value();
  it.max_main = main_of(cb.max, row);
  it.min_cross = cross_of(cb.min, row);
  it.max_cross = cross_of(cb.max, row);
  it.align = cs.align_self.is_set() ? cs.align_self.keyword : c.default_align;
  return it;
}

}  // namespace

void collect_children(Tree& tree, NodeId node, const Container& c, Children& out) {
  partition_children(tree, node, c.perform, out.partition);
  out.items.clear();
  out.items.reserve(out.partition.in_flow.size());
  for (NodeId child : out.partition.in_flow) out.items.push_back(item_of(c, child, tree.style(child)));
}

bool stretched(const Item& it, const Container& c) {
  // Only an auto cross size stretches; a percentage that cannot resolve does not.
  const Length cross_style = c.row ? it.style->size.height : it.style->size.width;
  return it.align == item_align::stretch && cross_style.unit == Unit::Auto && !it.auto_cross_start &&
         !it.auto_cross_end && !(c.row ? it.b.height_is_content : it.b.width_is_content);
}

// The cross size that is known before any line exists, or nothing when the content must decide it.
// Main-axis measuring passes it on as a known size, and an aspect ratio can turn it into a flex
// base size.
std::optional<float> early_cross(const Item& it, const Container& c) {
  if (auto size = cross_of(it.b.size, c.row)) return clamp_size(*size, it.min_cross, it.max_cross);
  // Only a single-line container can stretch this early, since with wrapping the line's cross size
  // is not known yet. An inner cross size of 100 with margins of 10 and 5 gives 85, and a max of
  // 80 then cuts it to 80.
  if (!c.wraps && c.inner_cross && stretched(it, c)) {
    return clamp_size(max0(*c.inner_cross - it.cross_margins()), it.min_cross, it.max_cross);
  }
  return std::nullopt;
}

}  // namespace box_layout::detail::flex
