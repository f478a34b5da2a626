// Flexbox along the cross axis: the items' hypothetical cross sizes, baselines, line
// cross sizes, the container's cross size and stretching.

#include <algorithm>

#include "box_layout/detail/flex.h"

namespace box_layout::detail::flex {

void hypothetical_cross_sizes(Tree& tree, const Container& c, std::vector<Item>& items) {
  const bool row = c.row;
  for (Item& it : items) {
    std::optional<float> size = cross_of(it.b.size, row);
    // The ratio is width over height: with an aspect of 2, a main size of 200 gives a cross size
    // of 100 in a row and 400 in a column.
    if (!size && it.b.aspect) size = row ? it.target_main / *it.b.aspect : it.target_main * *it.b.aspect;
    if (size) {
      // The outer max comes after the limits, so pb_cross wins over a smaller max_cross: a limit
      // of 10 with a pb_cross of 16 gives 16.
      it.hypo_cross = std::max(clamp_size(*size, it.min_cross, it.max_cross), it.pb_cross);
    } else {
      // Only a single line with a known inner cross size can tell a stretched item its size this
      // early. With wrapping, line sizes depend on the items, so those are measured.
      const std::optional<float> ec = (!c.wraps && c.inner_cross && stretched(it, c)) ? early_cross(it, c) : std::nullopt;
      if (ec) {
        it.hypo_cross = *ec;
      } else {
        const Size<float> sz = measure_child(
            tree, it.node, physical<std::optional<float>>(row, it.target_main, std::nullopt), c.basis,
            physical<AvailableSpace>(row, AvailableSpace::definite(it.target_main), c.avail_cross),
            row ? RequestedAxis::Vertical : RequestedAxis::Horizontal);
        it.hypo_cross = cross_of(sz, row);
      }
    }
    // Starting value for all items; stretch_items later replaces it for the stretched ones alone.
    it.target_cross = it.hypo_cross;
  }
}

// An item without a baseline of its own has one made from its border box's bottom.
void baseline_alignment(Tree& tree, const Container& c, std::vector<Item>& items, std::vector<Line>& lines,
                        float main_size) {
  for (Item& it : items) {
    // Items skipped here keep baseline_aligned false, so line_cross_size counts them by their
    // outer size.
    if (it.align != item_align::baseline || it.auto_cross_start || it.auto_cross_end || c.cross_reversed) continue;
    const LayoutOutput probe =
        perform_child(tree, it.node, physical<std::optional<float>>(c.row, it.target_main, it.hypo_cross), c.basis,
                      physical<AvailableSpace>(c.row, AvailableSpace::definite(main_size), c.avail_cross));
    it.baseline_aligned = true;
    it.baseline = probe.first_baselines.y.value_or(it.hypo_cross);
  }
  for (Line& line : lines) {
    // Must be done before line_cross_sizes, which adds each line's descent to this value.
    for (std::size_t i = line.begin; i < line.end; ++i)
      if (items[i].baseline_aligned) line.baseline = std::max(line.baseline, items[i].margin_cross_start + items[i].baseline);
  }
}

namespace {

// A line's cross size from its items: the largest outer hypothetical cross size, and
// room for the baseline-aligned items above and below their shared baseline.
float line_cross_size(const std::vector<Item>& items, const Line& line) {
  float size = 0, descent = 0;
  for (std::size_t i = line.begin; i < line.end; ++i) {
    const Item& it = items[i];
    if (it.baseline_aligned) {
      // The part below the baseline, end margin included. Without margins, heights 30 and 24 with
      // baselines at 20 and 8 reach 20 above and 16 below, so the line needs 36, more than either
      // item.
      descent = std::max(descent, it.hypo_cross + it.cross_margins() - it.margin_cross_start - it.baseline);
    } else {
      size = std::max(size, it.hypo_cross + it.cross_margins());
    }
  }
  return std::max(size, line.baseline + descent);
}

}  // namespace

CrossSize line_cross_sizes(const Container& c, const std::vector<Item>& items, std::vector<Line>& lines) {
  const bool row = c.row;
  const BoxModel& b = c.b;
  if (!c.wraps && c.inner_cross) {
    // A line that cannot wrap fills the container whatever its items measure. Both uses of
    // lines[0] rely on collect_lines having made a line even without items.
    lines[0].cross = *c.inner_cross;
  } else {
    for (Line& line : lines) line.cross = line_cross_size(items, line);
    if (!c.wraps && c.inherent) {
      // The limits are reduced by b.pb because line sizes are content-box sizes.
      auto mn = opt_sub(cross_of(b.min, row), cross_of(b.pb, row));
      auto mx = opt_sub(cross_of(b.max, row), cross_of(b.pb, row));
      lines[0].cross = clamp_size(lines[0].cross, mn, mx);
    }
  }
  const float cross_gaps = lines.size() > 1 ? c.cross_gap * static_cast<float>(lines.size() - 1) : 0;
  CrossSize cross;
  cross.lines = cross_gaps;
  for (const Line& l : lines) cross.lines += l.cross;
  if (c.inner_cross) {
    cross.size = *c.inner_cross;
  } else {
    cross.size = cross.lines;
    if (c.inherent) {
      auto mn = opt_sub(cross_of(b.min, row), cross_of(b.pb, row));
      auto mx = opt_sub(cross_of(b.max, row), cross_of(b.pb, row));
      cross.size = clamp_size(cross.size, mn, mx);
    }
  }
  cross.size = max0(cross.size);
  if (c.wraps && align_content_keyword(c) == content_align::stretch && cross.size > cross.lines) {
    // Each line gets an equal share, whatever its size: lines of 100 and 60 with a gap of 20 in a
    // container of 300 leave 120, so they become 160 and 120. Setting cross.lines to the full size
    // then leaves no free space to distribute.
    const float extra = (cross.size - cross.lines) / static_cast<float>(lines.size());
    for (Line& l : lines) l.cross += extra;
    cross.lines = cross.size;
  }
  return cross;
}

// Runs after line_cross_sizes, since it needs the final line sizes. A line of 60 and margins of 5
// on both sides give 50, or 40 under a max_cross of 40. hypo_cross is left unchanged.
void stretch_items(const Container& c, std::vector<Item>& items, const std::vector<Line>& lines) {
  for (const Line& line : lines) {
    for (std::size_t i = line.begin; i < line.end; ++i) {
      Item& it = items[i];
      if (stretched(it, c)) {
        it.target_cross = std::max(clamp_size(max0(line.cross - it.cross_margins()), it.min_cross, it.max_cross), it.pb_cross);
      }
    }
  }
}

}  // namespace box_layout::detail::flex
