// Flexbox alignment on both axes and the items' final layout.

#include <algorithm>

#include "box_layout/detail/absolute.h"
#include "box_layout/detail/align.h"
#include "box_layout/detail/flex.h"

namespace box_layout::detail::flex {

// Sets main_pos as a distance from the flex-relative start, even on a reversed axis. The target
// main sizes must be final, because the free space is what they, the margins and the gaps leave
// over.
void align_main_axis(const Container& c, std::vector<Item>& items, const std::vector<Line>& lines,
                     float main_size) {
  const std::uint8_t justify = justify_keyword(c);
  for (const Line& line : lines) {
    const std::size_t n = line.end - line.begin;
    // collect_lines gives one empty line for a container without items, and the unsigned n - 1
    // below would wrap around for it.
    if (n == 0) continue;
    float used = c.main_gap * static_cast<float>(n - 1);
    int auto_count = 0;
    for (std::size_t i = line.begin; i < line.end; ++i) {
      used += items[i].outer_main();
      auto_count += items[i].auto_main_start + items[i].auto_main_end;
    }
    const float free = main_size - used;
    float pos = 0, between = c.main_gap;
    // Auto margins take all positive free space, which leaves nothing to justify. With 90 free and
    // three auto sides on the line, each gets 30. The shares are stored in the items' margins,
    // where the positioning loop below picks them up.
    if (auto_count > 0 && free > 0) {
      const float each = free / static_cast<float>(auto_count);
      for (std::size_t i = line.begin; i < line.end; ++i) {
        if (items[i].auto_main_start) items[i].margin_main_start = each;
        if (items[i].auto_main_end) items[i].margin_main_end = each;
      }
    } else {
      // Auto margins take no negative space: the items are justified instead.
      const Distribution d = distribute(justify, free, n);
      pos = d.first;
      // The justified spacing comes on top of the gap, as the gaps were already counted as used
      // space.
      between += d.between;
    }
    for (std::size_t i = line.begin; i < line.end; ++i) {
      Item& it = items[i];
      pos += it.margin_main_start;
      it.main_pos = pos;
      pos += it.target_main + it.margin_main_end + between;
    }
  }
}

// Gives each line its offset from the flex-relative cross start. align_cross_axis reads these
// offsets, so this has to run before it. Without wrapping, align-content has no effect.
void position_lines(const Container& c, std::vector<Line>& lines, CrossSize cross) {
  const float free = cross.size - cross.lines;
  Distribution d;
  if (c.wraps) {
    std::uint8_t keyword = flip_start_end(align_content_keyword(c), c.cross_reversed);
    // The line sizes are only read here, so stretch has nothing left to do but pack the lines from
    // the start. The test follows the flip, which leaves stretch as it is.
    if (keyword == content_align::stretch) keyword = content_align::flex_start;
    d = distribute(keyword, free, lines.size());
  }
  float pos = d.first;
  for (Line& l : lines) {
    l.offset = pos;
    pos += l.cross + c.cross_gap + d.between;
  }
}

void align_cross_axis(const Container& c, std::vector<Item>& items, const std::vector<Line>& lines) {
  for (const Line& line : lines) {
    for (std::size_t i = line.begin; i < line.end; ++i) {
      Item& it = items[i];
      const float free = line.cross - it.target_cross - it.cross_margins();
      float off;
      if (it.baseline_aligned) {
        // Puts the item's baseline on the line's. With a line baseline of 30, a start margin of 4
        // and an item baseline of 20, off is 6: the item begins at 10 and its baseline falls at
        // 30.
        off = line.baseline - it.margin_cross_start - it.baseline;
      } else if (it.auto_cross_start || it.auto_cross_end) {
        // The auto margins are still zero, so free is the whole room they share. An item too large
        // for its line gets no negative margin: it stays at the start and overflows at the end.
        const float f = max0(free);
        if (it.auto_cross_start && it.auto_cross_end) off = f / 2;
        else if (it.auto_cross_start) off = f;
        else off = 0;
      } else {
        // Mirrored lines (wrap-reverse) keep flex-relative keywords; the physical
        // start and end swap.
        off = align_offset(flip_start_end(it.align, c.cross_reversed), free);
      }
      it.cross_pos = line.offset + it.margin_cross_start + off;
    }
  }
}

// Lays out each item at its target size and turns its flex-relative position into a physical one.
// Both alignment passes must have run, and lines must hold at least one line when there are items,
// since lines[0] is read for each.
Placed place_items(Tree& tree, const Container& c, std::vector<Item>& items, const std::vector<Line>& lines,
                   float main_size, float cross_size) {
  const bool row = c.row;
  Placed placed;
  bool first_from_group = false;
  // These are the physical start sides even on a reversed axis, because the mirroring below
  // happens inside the inner box.
  const float inner_main_start = row ? c.pbr.left : c.pbr.top;
  const float inner_cross_start = row ? c.pbr.top : c.pbr.left;
  // A flexed main size is definite for the item's children only when the container's
  // main size is.
  const bool main_indefinite = !main_of(c.basis, row).has_value();
  for (Item& it : items) {
    // A definite flex basis keeps the flexed size definite, as browsers do.
    const bool definite_basis = resolve_size(it.style->flex_basis, main_of(c.basis, row)).has_value() ||
                                (it.style->flex_basis.unit == Unit::Auto && main_of(it.b.size, row).has_value());
    // Used for columns only, where the main size is the height. In a row, the height's
    // definiteness comes from cross_definite.
    const bool indefinite = main_indefinite && !definite_basis;
    // A cross size is definite when set or stretched (as browsers treat stretched
    // items, whatever the container's own cross size).
    const bool cross_definite = cross_of(it.b.size, row).has_value() || stretched(it, c);
    // Widths are always definite for percentages once laid out; only heights can be
    // indefinite.
    const Size<bool> item_indefinite = row ? Size<bool>{false, !cross_definite} : Size<bool>{false, indefinite};
    LayoutOutput out = perform_child(
        tree, it.node, physical<std::optional<float>>(row, it.target_main, it.target_cross), c.basis,
        physical<AvailableSpace>(row, AvailableSpace::definite(main_size), AvailableSpace::definite(cross_size)), false,
        false, item_indefinite);
    float m = it.main_pos;
    const float sz_main = main_of(out.size, row);
    const float sz_cross = cross_of(out.size, row);
    // Mirrors with the size the layout returned. In an inner width of 300, a 50 wide item at 10
    // ends up 240 from the left.
    if (c.main_reversed) m = main_size - m - sz_main;
    float x = it.cross_pos;
    if (c.cross_reversed) x = cross_size - x - sz_cross;
    Point<float> at = row ? Point<float>{inner_main_start + m, inner_cross_start + x}
                          : Point<float>{inner_cross_start + x, inner_main_start + m};
    // Added after the mirroring, since the offset is physical. The other items do not move, as
    // their positions are already fixed. The layout, the escaped boxes and the content extent
    // below all need the final point.
    const Point<float> rel = relative_offset(*it.style, c.basis);
    at.x += rel.x;
    at.y += rel.y;
    set_child_layout(tree, it.node, at, out, it.b);
    adopt_escaped(placed.escaped, out.escaped, at);
    extend_content(placed.extent, at, out, *it.style);
    // The container's first baseline: its first baseline-aligned item's, else its first
    // item's (made from the border box when the item has none).
    const bool first_line = &it - items.data() < static_cast<std::ptrdiff_t>(lines[0].end);
    // The first item serves until a baseline-aligned one turns up on the first line, and later
    // ones change nothing. If A is not baseline-aligned while B and C are, A's value is set, B's
    // replaces it and C's is ignored.
    if (first_line && (!placed.first_baseline || (it.baseline_aligned && !first_from_group))) {
      placed.first_baseline = at.y + out.first_baselines.y.value_or(out.size.height);
      first_from_group = it.baseline_aligned;
    }
    // These are the box model's own margins, so free space handed to auto margins does not widen
    // the extent.
    placed.extent.width = std::max(placed.extent.width, at.x + out.size.width + it.b.margin.right);
    placed.extent.height = std::max(placed.extent.height, at.y + out.size.height + it.b.margin.bottom);
  }
  return placed;
}

// Finds where an absolutely positioned child would sit as the container's sole item. The edges are
// worked out flex-relative and then turned physical: in row-reverse, the default flex_start
// becomes the right edge.
StaticPosition absolute_static_position(const Container& c, const Style& child, float main_size, float cross_size) {
  using Edge = StaticPosition::Edge;
  std::uint8_t j = justify_keyword(c);
  // A lone child has no neighbours to be spaced from, so space_between falls back to the start,
  // and the around and evenly forms to the center.
  if (j == content_align::space_between || j == content_align::stretch) j = content_align::flex_start;
  if (j == content_align::space_around || j == content_align::space_evenly) j = content_align::center;
  Edge main_edge = j == content_align::center                                   ? Edge::Center
                   : (j == content_align::end || j == content_align::flex_end) ? Edge::End
                                                                                 : Edge::Start;
  if (c.main_reversed && main_edge != Edge::Center) main_edge = main_edge == Edge::Start ? Edge::End : Edge::Start;
  const std::uint8_t a =
      flip_start_end(child.align_self.is_set() ? child.align_self.keyword : c.default_align, c.cross_reversed);
  Edge cross_edge = a == item_align::center                               ? Edge::Center
                    : (a == item_align::end || a == item_align::flex_end) ? Edge::End
                                                                          : Edge::Start;
  if (c.cross_reversed && cross_edge != Edge::Center) cross_edge = cross_edge == Edge::Start ? Edge::End : Edge::Start;
  // The result is a point on the chosen edge, not the child's corner, so the edges are returned
  // with it. A start of 10 and a size of 200 give 10, 110 or 210 for start, center and end.
  const auto point = [](Edge e, float start, float size) {
    return e == Edge::Start ? start : e == Edge::End ? start + size : start + size / 2;
  };
  const float inner_main_start = c.row ? c.pbr.left : c.pbr.top;
  const float inner_cross_start = c.row ? c.pbr.top : c.pbr.left;
  const float main_at = point(main_edge, inner_main_start, main_size);
  const float cross_at = point(cross_edge, inner_cross_start, cross_size);
  return {.at = c.row ? Point<float>{main_at, cross_at} : Point<float>{cross_at, main_at},
          .x = c.row ? main_edge : cross_edge,
          .y = c.row ? cross_edge : main_edge};
}

}  // namespace box_layout::detail::flex
