#include "box_layout/detail/absolute.h"

#include <algorithm>

namespace box_layout::detail {

namespace {

using Edge = StaticPosition::Edge;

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

// One axis of the box: the insets, and the room they leave in the containing block
// (the inset-modified containing block), which follows the static position when
// both insets are auto.
struct AxisRoom {
  std::optional<float> start_inset, end_inset;
  float start = 0, end = 0;
};

AxisRoom axis_room(Length start_len, Length end_len, float cb_start, float cb_size, float stat, Edge edge) {
  AxisRoom r;
  r.start_inset = resolve(start_len, cb_size);
  r.end_inset = resolve(end_len, cb_size);
  const float cb_end = cb_start + cb_size;
  if (r.start_inset || r.end_inset) {
    r.start = cb_start + r.start_inset.value_or(0);
    r.end = cb_end - r.end_inset.value_or(0);
    return r;
  }
  switch (edge) {
    case Edge::Start:
      r.start = stat;
      r.end = std::max(cb_end, stat);
      break;
    case Edge::End:
      r.start = std::min(cb_start, stat);
      r.end = stat;
      break;
    case Edge::Center: {
      const float half = max0(std::min(stat - cb_start, cb_end - stat));
      r.start = stat - half;
      r.end = stat + half;
      break;
    }
  }
  return r;
}

// Where the margin box starts on one axis, for its size and resolved margins.
float place_on_axis(const AxisRoom& r, Edge edge, float size, float& m_start, float& m_end, bool auto_start,
                    bool auto_end) {
  if (r.start_inset && r.end_inset) {
    resolve_auto_margins(r.end - r.start - size - m_start - m_end, auto_start, auto_end, m_start, m_end);
    return r.start + m_start;
  }
  if (r.start_inset) return r.start + m_start;
  if (r.end_inset) return r.end - m_end - size;
  switch (edge) {
    case Edge::End: return r.end - m_end - size;
    case Edge::Center: return (r.start + r.end) / 2 - (size + m_start + m_end) / 2 + m_start;
    default: return r.start + m_start;
  }
}

}  // namespace

void layout_absolute_child(Tree& tree, NodeId child, const ContainingBlock& cb, const StaticPosition& stat,
                           Point<float> parent_origin, std::vector<EscapedBox>& escaped) {
  const Style& cs = tree.style(child);
  Size<std::optional<float>> cb_size{cb.size.width, cb.size.height};
  BoxModel b = box_model(cs, cb_size);
  AxisRoom rx = axis_room(cs.inset.left, cs.inset.right, cb.origin.x, cb.size.width, stat.at.x, stat.x);
  AxisRoom ry = axis_room(cs.inset.top, cs.inset.bottom, cb.origin.y, cb.size.height, stat.at.y, stat.y);

  Size<std::optional<float>> known = clamp_both(b.size, b);
  if (!known.width && rx.start_inset && rx.end_inset && !b.width_is_content) {
    known.width = max0(rx.end - rx.start - b.margin.left - b.margin.right);
  }
  if (!known.height && ry.start_inset && ry.end_inset && !b.height_is_content) {
    known.height = max0(ry.end - ry.start - b.margin.top - b.margin.bottom);
  }
  known = clamp_both(apply_aspect(known, b.aspect), b);

  // Room for the margin box: the inset-modified containing block.
  Size<AvailableSpace> avail{AvailableSpace::definite(max0(rx.end - rx.start)),
                             AvailableSpace::definite(max0(ry.end - ry.start))};
  if (b.width_is_content) avail.width = AvailableSpace::max_content();
  if (!known.width || !known.height) {
    // Shrink to fit the room, then fix the size for the final pass.
    Size<float> measured = measure_child(tree, child, known, cb_size, avail, RequestedAxis::Both);
    known.width = known.width.value_or(measured.width);
    known.height = known.height.value_or(measured.height);
  }
  LayoutOutput out = perform_child(tree, child, known, cb_size, avail);
  Rect<float> m = b.margin;
  Point<float> at{place_on_axis(rx, stat.x, out.size.width, m.left, m.right, b.margin_auto.left, b.margin_auto.right),
                  place_on_axis(ry, stat.y, out.size.height, m.top, m.bottom, b.margin_auto.top, b.margin_auto.bottom)};
  adopt_escaped(escaped, out.escaped, at);
  set_child_layout(tree, child, {at.x - parent_origin.x, at.y - parent_origin.y}, out, b);
}

void finish_absolutes(Tree& tree, const Style& style, const ContainingBlock& cb, std::vector<EscapedBox>& pending,
                      LayoutOutput& out) {
  if (pending.empty()) return;
  const bool holds = is_positioned(style);
  std::vector<EscapedBox> up;
  // Boxes laid out here may hold fixed boxes of their own; those join the queue.
  for (std::size_t i = 0; i < pending.size(); ++i) {
    EscapedBox e = pending[i];
    if (!holds || e.fixed) {
      up.push_back(e);
      continue;
    }
    std::vector<EscapedBox> inner;
    layout_absolute_child(tree, e.node, cb, e.static_position, e.parent_origin, inner);
    for (EscapedBox& f : inner) up.push_back(f);
  }
  pending.clear();
  out.escaped = std::move(up);
}

}  // namespace box_layout::detail
