#include "box_layout/detail/absolute.h"

#include <algorithm>

namespace box_layout::detail {

namespace {

// Splits free space between the auto margins of one axis.
void resolve_auto_margins(float free, bool a_auto, bool b_auto, float& a, float& b) {
  if (a_auto && b_auto) {
    if (free >= 0) {
      a = free / 2;
      b = free / 2;
    } else {
      a = 0;
      b = free;
    }
  } else if (a_auto) {
    a = free;
  } else if (b_auto) {
    b = free;
  }
}

}  // namespace

Size<float> layout_absolute_child(Tree& tree, NodeId child, Point<float> origin, Size<float> area,
                                  const StaticPosition& static_position) {
  const Style& cs = tree.style(child);
  Size<std::optional<float>> cb{area.width, area.height};
  BoxModel b = box_model(cs, cb);
  auto left = resolve(cs.inset.left, cb.width);
  auto right = resolve(cs.inset.right, cb.width);
  auto top = resolve(cs.inset.top, cb.height);
  auto bottom = resolve(cs.inset.bottom, cb.height);

  Size<std::optional<float>> known = clamp_both(b.size, b);
  if (!known.width && left && right && !b.width_is_content) {
    known.width = std::max(area.width - *left - *right - b.margin.left - b.margin.right, 0.0f);
  }
  if (!known.height && top && bottom && !b.height_is_content) {
    known.height = std::max(area.height - *top - *bottom - b.margin.top - b.margin.bottom, 0.0f);
  }
  known = clamp_both(apply_aspect(known, b.aspect), b);

  Size<AvailableSpace> avail{
      AvailableSpace::definite(area.width - left.value_or(0) - right.value_or(0) - b.margin.left - b.margin.right),
      AvailableSpace::definite(area.height - top.value_or(0) - bottom.value_or(0) - b.margin.top - b.margin.bottom)};
  if (b.width_is_content) avail.width = AvailableSpace::max_content();
  Size<AvailableSpace> avail_margin_box{avail.width.minus(-(b.margin.left + b.margin.right)),
                                        avail.height.minus(-(b.margin.top + b.margin.bottom))};
  if (!known.width || !known.height) {
    // Shrink to fit the available room, then fix the size for the final pass.
    Size<float> measured = measure_child(tree, child, known, cb, avail_margin_box, RequestedAxis::Both);
    known.width = known.width.value_or(measured.width);
    known.height = known.height.value_or(measured.height);
  }
  LayoutOutput out = perform_child(tree, child, known, cb, avail_margin_box);
  Size<float> sz = out.size;

  Rect<float> m = b.margin;
  if (left && right) {
    resolve_auto_margins(area.width - *left - *right - sz.width - m.left - m.right, b.margin_auto.left,
                         b.margin_auto.right, m.left, m.right);
  }
  if (top && bottom) {
    resolve_auto_margins(area.height - *top - *bottom - sz.height - m.top - m.bottom, b.margin_auto.top,
                         b.margin_auto.bottom, m.top, m.bottom);
  }
  Point<float> stat{};
  if ((!left && !right) || (!top && !bottom)) {
    stat = static_position({sz.width + m.left + m.right, sz.height + m.top + m.bottom});
  }
  Point<float> at;
  if (left) at.x = origin.x + *left + m.left;
  else if (right) at.x = origin.x + area.width - *right - m.right - sz.width;
  else at.x = stat.x + m.left;
  if (top) at.y = origin.y + *top + m.top;
  else if (bottom) at.y = origin.y + area.height - *bottom - m.bottom - sz.height;
  else at.y = stat.y + m.top;
  set_child_layout(tree, child, at, out, b);
  return {at.x + sz.width + m.right, at.y + sz.height + m.bottom};
}

}  // namespace box_layout::detail
