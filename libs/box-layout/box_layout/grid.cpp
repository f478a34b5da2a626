// Grid layout: explicit and implicit tracks, item placement, track sizing on both axes
// (detail/grid_sizing.cpp), baseline alignment and the items in their areas.

#include <algorithm>
#include <utility>
#include <vector>

#include "box_layout/detail/absolute.h"
#include "box_layout/detail/align.h"
#include "box_layout/detail/container.h"
#include "box_layout/detail/grid_placement.h"
#include "box_layout/detail/grid_tracks.h"
#include "box_layout/detail/resolve.h"
#include "box_layout/tree.h"

namespace box_layout {

using namespace detail;
using namespace detail::grid;

namespace {

struct GridChildren {
  std::vector<GridItem> items;
  std::vector<const Style*> styles;  // the items' styles, for placement
  std::vector<NodeId> absolutes;
};

GridChildren collect_children(Tree& tree, NodeId node, const ContainerBox& c) {
  ChildPartition children;
  partition_children(tree, node, c.perform, children);
  GridChildren out;
  for (NodeId child : children.in_flow) {
    const Style& cs = tree.style(child);
    out.items.push_back(GridItem{child, &cs, {}, {}, {}});
    out.styles.push_back(&cs);
  }
  out.absolutes = std::move(children.absolutes);
  return out;
}

// The grid's tracks on both axes, explicit and implicit, with the explicit lines' names.
struct Grid {
  std::vector<Track> cols, rows;
  std::vector<std::vector<std::string>> col_line_names, row_line_names;
  int explicit_cols = 0, explicit_rows = 0;
  int col_lo = 0, row_lo = 0;  // the first track's index (negative with implicit tracks before)
  int col_hi = 0, row_hi = 0;  // one past the last track's index
};

// The explicit grid: the track lists (auto repetitions fill the container's size, or
// its max size), and at least as many tracks as the template areas take.
Grid explicit_grid(const Style& s, const ContainerBox& c) {
  const BoxModel& b = c.b;
  std::optional<float> col_space = c.inner.width;
  if (!col_space && b.max.width) col_space = max0(*b.max.width - b.pb.width);
  if (!col_space && c.avail.width.is_definite()) col_space = c.avail.width.value;
  std::optional<float> row_space = c.inner.height;
  if (!row_space && b.max.height) row_space = max0(*b.max.height - b.pb.height);
  ExpandedTracks cols = expand_tracks(s.grid_template_columns, col_space, c.column_gap);
  ExpandedTracks rows = expand_tracks(s.grid_template_rows, row_space, c.row_gap);
  Grid g;
  g.col_line_names = explicit_line_names(s.grid_template_columns, s.grid_column_names, cols.repetitions);
  g.row_line_names = explicit_line_names(s.grid_template_rows, s.grid_row_names, rows.repetitions);
  g.cols = std::move(cols.tracks);
  g.rows = std::move(rows.tracks);
  for (const GridArea& a : s.grid_template_areas) {
    while (static_cast<int>(g.cols.size()) < a.column_end - 1)
      g.cols.push_back(Track{s.grid_auto_columns.empty() ? TrackSize{} : s.grid_auto_columns.front()});
    while (static_cast<int>(g.rows.size()) < a.row_end - 1)
      g.rows.push_back(Track{s.grid_auto_rows.empty() ? TrackSize{} : s.grid_auto_rows.front()});
  }
  g.explicit_cols = static_cast<int>(g.cols.size());
  g.explicit_rows = static_cast<int>(g.rows.size());
  g.col_hi = g.explicit_cols;
  g.row_hi = g.explicit_rows;
  return g;
}

// The explicit tracks within the implicit ones the placement asks for, from track `lo`
// to `hi`.
std::vector<Track> with_implicit_tracks(const std::vector<Track>& explicit_tracks, const std::vector<TrackSize>& pattern,
                                        int lo, int hi, int count) {
  std::vector<Track> all = implicit_tracks(pattern, -lo, count - lo, hi - lo);
  for (int i = 0; i < count; ++i) all[static_cast<std::size_t>(i - lo)] = explicit_tracks[static_cast<std::size_t>(i)];
  return all;
}

// Places the items, grows the grid by the implicit tracks they need, and opens the
// auto-fit tracks that hold an item.
void place_on_grid(const Style& s, Grid& g, std::vector<GridItem>& items, const std::vector<const Style*>& styles) {
  const std::vector<PlacedItem> placed =
      detail::place_items(styles, g.explicit_cols, g.explicit_rows, s.grid_auto_flow,
                          LineNames{&g.col_line_names, &s.grid_template_areas, false},
                          LineNames{&g.row_line_names, &s.grid_template_areas, true});
  for (const PlacedItem& p : placed) {
    g.col_lo = std::min(g.col_lo, p.column.start);
    g.col_hi = std::max(g.col_hi, p.column.end);
    g.row_lo = std::min(g.row_lo, p.row.start);
    g.row_hi = std::max(g.row_hi, p.row.end);
  }
  g.cols = with_implicit_tracks(g.cols, s.grid_auto_columns, g.col_lo, g.col_hi, g.explicit_cols);
  g.rows = with_implicit_tracks(g.rows, s.grid_auto_rows, g.row_lo, g.row_hi, g.explicit_rows);
  for (std::size_t i = 0; i < items.size(); ++i) {
    items[i].col = {placed[i].column.start - g.col_lo, placed[i].column.end - g.col_lo};
    items[i].row = {placed[i].row.start - g.row_lo, placed[i].row.end - g.row_lo};
    for (int c = items[i].col.start; c < items[i].col.end; ++c) g.cols[static_cast<std::size_t>(c)].collapsed = false;
    for (int r = items[i].row.start; r < items[i].row.end; ++r) g.rows[static_cast<std::size_t>(r)].collapsed = false;
  }
}

std::uint8_t justify_of(const Style& s, const GridItem& it) {
  const std::uint8_t justify_items = s.justify_items.is_set() ? s.justify_items.keyword : item_align::stretch;
  return it.style->justify_self.is_set() ? it.style->justify_self.keyword : justify_items;
}

std::uint8_t align_of(const Style& s, const GridItem& it) {
  const std::uint8_t align_items = s.align_items.is_set() ? s.align_items.keyword : item_align::stretch;
  std::uint8_t k = it.style->align_self.is_set() ? it.style->align_self.keyword : align_items;
  // An item with an aspect ratio keeps it rather than stretch (unless asked to).
  if (!it.style->align_self.is_set() && !s.align_items.is_set() && it.b.aspect) k = item_align::start;
  return k;
}

// Whether tracks stretch into the free space: content alignment normal or stretch.
bool stretches(Align content) { return !content.is_set() || content.keyword == content_align::stretch; }

// The keyword that distributes the tracks: start when unset.
std::uint8_t content_keyword(Align content) { return content.is_set() ? content.keyword : content_align::start; }

// Sizes the columns and gives the grid's inner width.
float size_columns(Tree& tree, const Style& s, const ContainerBox& c, std::vector<Track>& cols,
                   std::vector<GridItem>& items) {
  const Contribution contribution = [&](GridItem& it, bool min) {
    if (min && it.b.min.width && !it.b.size.width) {
      return *it.b.min.width + it.b.margin.left + it.b.margin.right;
    }
    // The grid area is not known yet: a percentage width counts as auto here.
    const Size<float> sz = measure_child(
        tree, it.node, {}, {std::nullopt, c.basis.height},
        {min ? AvailableSpace::min_content() : AvailableSpace::max_content(), AvailableSpace::max_content()},
        RequestedAxis::Horizontal);
    return sz.width + it.b.margin.left + it.b.margin.right;
  };
  const bool stretch = stretches(s.justify_content);
  const auto axis = [&](AvailableSpace avail, bool stretch_auto) {
    return SizingAxis{.columns = true, .gap = c.column_gap, .avail = avail, .stretch_auto = stretch_auto};
  };
  if (c.inner.width) {
    size_tracks(cols, axis(AvailableSpace::definite(*c.inner.width), stretch), items, contribution);
    return *c.inner.width;
  }
  const std::vector<Track> cols_initial = cols;
  const AvailableSpace aw = c.avail.width;
  if (aw.is_definite()) {
    // Max-content columns when they fit, else sized in the space there is.
    size_tracks(cols, axis(AvailableSpace::max_content(), false), items, contribution);
    if (tracks_total(cols, c.column_gap) > aw.value) {
      cols = cols_initial;
      size_tracks(cols, axis(aw, stretch), items, contribution);
    }
  } else {
    size_tracks(cols, axis(aw, false), items, contribution);
  }
  float grid_width = tracks_total(cols, c.column_gap);
  // A max width below the padding and border leaves a content box of zero, not less.
  if (c.inherent) grid_width = max0(clamp_size(grid_width, opt_sub(c.b.min.width, c.b.pb.width), opt_sub(c.b.max.width, c.b.pb.width)));
  if (has_percent(cols_initial)) {
    // Percentages count as auto for the intrinsic size, then resolve against it.
    cols = cols_initial;
    size_tracks(cols, axis(AvailableSpace::definite(grid_width), false), items, contribution);
  }
  return grid_width;
}

// An item's width once its columns are sized: set, or stretched to its area.
std::optional<float> item_width(const Style& s, const ContainerBox& c, const std::vector<Track>& cols,
                                const GridItem& it) {
  const float area = area_size(cols, it.col, c.column_gap);
  // Percentages resolve against the item's columns, now that they are sized.
  const BoxModel ab = box_model(*it.style, {area, c.basis.height});
  if (ab.size.width) return clamp_size(*ab.size.width, ab.min.width, ab.max.width);
  if (justify_of(s, it) == item_align::stretch && !ab.margin_auto.left && !ab.margin_auto.right && !ab.width_is_content) {
    return clamp_size(max0(area - ab.margin.left - ab.margin.right), ab.min.width, ab.max.width);
  }
  return std::nullopt;
}

// Baseline alignment: items sharing a row (their first one for first baselines, their
// last for last baselines) line their baselines up; the shims add to their rows.
void baseline_shims(Tree& tree, const Style& s, const ContainerBox& c, const std::vector<Track>& cols,
                    std::vector<GridItem>& items) {
  struct Group {
    BaselineKind kind;
    int row;
    float offset;
  };
  const auto row_of = [](const GridItem& it) { return it.baseline == BaselineKind::First ? it.row.start : it.row.end; };
  std::vector<Group> groups;
  for (GridItem& it : items) {
    const std::uint8_t a = align_of(s, it);
    if ((a != item_align::baseline && a != item_align::last_baseline) || it.b.margin_auto.top ||
        it.b.margin_auto.bottom)
      continue;
    it.baseline = a == item_align::baseline ? BaselineKind::First : BaselineKind::Last;
    const float area = area_size(cols, it.col, c.column_gap);
    const std::optional<float> h =
        it.b.size.height ? clamp_opt(it.b.size.height, it.b.min.height, it.b.max.height) : std::nullopt;
    const LayoutOutput probe =
        perform_child(tree, it.node, apply_aspect({item_width(s, c, cols, it), h}, it.b.aspect), {area, std::nullopt},
                      {AvailableSpace::definite(area), AvailableSpace::max_content()});
    if (it.baseline == BaselineKind::First) {
      it.baseline_offset = it.b.margin.top + probe.first_baselines.y.value_or(probe.size.height);
    } else {
      // Without a last baseline of its own, the box's bottom edge stands for one.
      it.baseline_offset = it.b.margin.bottom;
    }
    const int row = row_of(it);
    bool found = false;
    for (Group& g : groups)
      if (g.kind == it.baseline && g.row == row) {
        g.offset = std::max(g.offset, it.baseline_offset);
        found = true;
      }
    if (!found) groups.push_back({it.baseline, row, it.baseline_offset});
  }
  for (GridItem& it : items) {
    if (it.baseline == BaselineKind::None) continue;
    const int row = row_of(it);
    for (const Group& g : groups)
      if (g.kind == it.baseline && g.row == row) it.shim = g.offset - it.baseline_offset;
  }
}

// Sizes the rows, with each item's width known from its columns, and gives the grid's
// inner height.
float size_rows(Tree& tree, const Style& s, const ContainerBox& c, Grid& g, std::vector<GridItem>& items) {
  const std::vector<Track>& cols = g.cols;
  std::vector<Track>& rows = g.rows;
  const Contribution contribution = [&](GridItem& it, bool) {
    const float area = area_size(cols, it.col, c.column_gap);
    const Size<float> sz =
        measure_child(tree, it.node, {item_width(s, c, cols, it), std::nullopt}, {area, std::nullopt},
                      {AvailableSpace::definite(area), AvailableSpace::max_content()}, RequestedAxis::Vertical);
    return sz.height + it.b.margin.top + it.b.margin.bottom + it.shim;
  };
  const bool stretch = stretches(s.align_content);
  const auto axis = [&](AvailableSpace avail, bool stretch_auto) {
    return SizingAxis{.columns = false, .gap = c.row_gap, .avail = avail, .stretch_auto = stretch_auto};
  };
  if (c.inner.height) {
    size_tracks(rows, axis(AvailableSpace::definite(*c.inner.height), stretch), items, contribution);
    return *c.inner.height;
  }
  const std::vector<Track> rows_initial = rows;
  size_tracks(rows, axis(AvailableSpace::max_content(), false), items, contribution);
  float grid_height = tracks_total(rows, c.row_gap);
  if (c.inherent) {
    const float clamped =
        max0(clamp_size(grid_height, opt_sub(c.b.min.height, c.b.pb.height), opt_sub(c.b.max.height, c.b.pb.height)));
    if (clamped != grid_height && stretch) {
      // A min or max height gives the rows a definite size to fill.
      rows = with_implicit_tracks(expand_tracks(s.grid_template_rows, clamped, c.row_gap).tracks, s.grid_auto_rows,
                                  g.row_lo, g.row_hi, g.explicit_rows);
      for (GridItem& it : items)
        for (int r = it.row.start; r < it.row.end; ++r) rows[static_cast<std::size_t>(r)].collapsed = false;
      size_tracks(rows, axis(AvailableSpace::definite(clamped), stretch), items, contribution);
    }
    grid_height = clamped;
  }
  if (has_percent(rows_initial)) {
    rows = rows_initial;
    size_tracks(rows, axis(AvailableSpace::definite(grid_height), false), items, contribution);
  }
  return grid_height;
}

// Where an item goes in its area on one axis: after its start margin, moved by auto
// margins, else by its alignment.
float offset_in_area(float free, bool auto_start, bool auto_end, float aligned) {
  if (!auto_start && !auto_end) return aligned;
  const float f = max0(free);
  return auto_start && auto_end ? f / 2 : (auto_start ? f : 0);
}

// The first baseline: that of the items of the first row aligned by their first
// baselines, else of the item of the first row that comes first in the columns.
struct FirstBaseline {
  int first_row = 1 << 30;
  std::optional<float> at;
  std::optional<int> column;  // of the item it comes from, when not from a group
  bool from_group = false;

  void offer(const GridItem& it, Point<float> item_at, const LayoutOutput& out, float margin_top) {
    if (it.row.start == first_row && it.baseline == BaselineKind::First && !from_group) {
      from_group = true;
      at = item_at.y + (it.baseline_offset - margin_top);
    } else if (!from_group && it.row.start == first_row && (!column || it.col.start < *column)) {
      column = it.col.start;
      at = item_at.y + out.first_baselines.y.value_or(out.size.height);
    }
  }
};

// Lays out every item in its area, sized and aligned by its own style.
Placed place_in_areas(Tree& tree, const Style& s, const ContainerBox& c, const Grid& g, std::vector<GridItem>& items) {
  Placed placed;
  FirstBaseline first;
  for (const GridItem& it : items) first.first_row = std::min(first.first_row, it.row.start);
  for (GridItem& it : items) {
    const float ax = g.cols[static_cast<std::size_t>(it.col.start)].pos;
    const float ay = g.rows[static_cast<std::size_t>(it.row.start)].pos;
    const float aw = area_size(g.cols, it.col, c.column_gap);
    const float ah = area_size(g.rows, it.row, c.row_gap);
    const BoxModel cb = box_model(*it.style, {aw, ah});
    std::optional<float> w = cb.size.width ? std::optional<float>(clamp_size(*cb.size.width, cb.min.width, cb.max.width)) : std::nullopt;
    std::optional<float> h = cb.size.height ? std::optional<float>(clamp_size(*cb.size.height, cb.min.height, cb.max.height)) : std::nullopt;
    const std::uint8_t js = justify_of(s, it), as = align_of(s, it);
    if (!w && js == item_align::stretch && it.style->size.width.unit == Unit::Auto && !cb.margin_auto.left &&
        !cb.margin_auto.right && !(cb.aspect && h))
      w = clamp_size(max0(aw - cb.margin.left - cb.margin.right), cb.min.width, cb.max.width);
    if (!h && as == item_align::stretch && it.style->size.height.unit == Unit::Auto && !cb.margin_auto.top &&
        !cb.margin_auto.bottom && !(cb.aspect && w))
      h = clamp_size(max0(ah - cb.margin.top - cb.margin.bottom), cb.min.height, cb.max.height);
    LayoutOutput out = perform_child(tree, it.node, apply_aspect({w, h}, cb.aspect), {aw, ah},
                                     {AvailableSpace::definite(aw), AvailableSpace::definite(ah)});
    const float free_x = aw - out.size.width - cb.margin.left - cb.margin.right;
    const float free_y = ah - out.size.height - cb.margin.top - cb.margin.bottom;
    const float aligned_y = it.baseline == BaselineKind::First  ? it.shim
                            : it.baseline == BaselineKind::Last ? free_y - it.shim
                                                                : align_offset(as, free_y);
    float x = ax + cb.margin.left, y = ay + cb.margin.top;
    x += offset_in_area(free_x, cb.margin_auto.left, cb.margin_auto.right, align_offset(js, free_x));
    y += offset_in_area(free_y, cb.margin_auto.top, cb.margin_auto.bottom, aligned_y);
    const Point<float> rel = relative_offset(*it.style, {aw, ah});
    const Point<float> at{x + rel.x, y + rel.y};
    set_child_layout(tree, it.node, at, out, cb);
    adopt_escaped(placed.escaped, out.escaped, at);
    extend_content(placed.extent, at, out, *it.style);
    first.offer(it, at, out, cb.margin.top);
  }
  placed.first_baseline = first.at;
  return placed;
}

// One axis of an absolutely positioned child's containing block: the area between the
// grid lines it names; an auto line, or one outside the grid, is the padding edge.
std::pair<float, float> absolute_edges(const std::vector<Track>& tracks, int lo, AbsoluteLines lines, float near,
                                       float far) {
  const int n = static_cast<int>(tracks.size());
  const auto pos = [&](std::optional<int> line, bool start_side) -> std::optional<float> {
    if (!line) return std::nullopt;
    const int t = *line - lo;
    if (t < 0 || t > n) return std::nullopt;
    if (start_side) return t < n ? tracks[static_cast<std::size_t>(t)].pos : tracks.back().pos + tracks.back().base;
    return t > 0 ? tracks[static_cast<std::size_t>(t - 1)].pos + tracks[static_cast<std::size_t>(t - 1)].base
                 : tracks.front().pos;
  };
  const float a = n > 0 ? pos(lines.start, true).value_or(near) : near;
  const float b = n > 0 ? pos(lines.end, false).value_or(far) : far;
  return {a, std::max(a, b)};
}

// Absolutely positioned children: a positioned grid lays them out in the areas their
// lines name (as the sole item there when they have no insets); otherwise their
// containing block lies further up, and their static position is the content box's
// start, whatever lines they name.
void absolutes(Tree& tree, const Style& s, const ContainerBox& c, const Grid& g, const std::vector<NodeId>& children,
               Size<float> final_size, std::vector<EscapedBox>& escaped) {
  if (children.empty()) return;
  if (!is_positioned(s)) {
    for (NodeId child : children) {
      escaped.push_back({child, {}, {{c.pbr.left, c.pbr.top}}, tree.style(child).position == Position::Fixed});
    }
    return;
  }
  const ContainingBlock pad = padding_box(c.b, final_size);
  const LineNames column_names{&g.col_line_names, &s.grid_template_areas, false};
  const LineNames row_names{&g.row_line_names, &s.grid_template_areas, true};
  for (NodeId child : children) {
    const Style& cs = tree.style(child);
    if (cs.position == Position::Fixed) {
      escaped.push_back({child, {}, {pad.origin}, true});
      continue;
    }
    const auto [x0, x1] = absolute_edges(g.cols, g.col_lo, absolute_lines(cs.grid_column, g.explicit_cols, column_names),
                                         pad.origin.x, pad.origin.x + pad.size.width);
    const auto [y0, y1] = absolute_edges(g.rows, g.row_lo, absolute_lines(cs.grid_row, g.explicit_rows, row_names),
                                         pad.origin.y, pad.origin.y + pad.size.height);
    layout_absolute_child(tree, child, {{x0, y0}, {x1 - x0, y1 - y0}}, {{x0, y0}}, {}, escaped);
  }
}

}  // namespace

LayoutOutput compute_grid_layout(Tree& tree, NodeId node, const LayoutInput& in) {
  const Style& s = tree.style(node);
  const ContainerBox c = container_box(s, in);
  if (auto size = size_only(c, in)) return *size;
  GridChildren children = collect_children(tree, node, c);
  std::vector<GridItem>& items = children.items;
  Grid g = explicit_grid(s, c);
  place_on_grid(s, g, items, children.styles);
  for (GridItem& it : items) it.b = box_model(*it.style, c.basis);

  const float grid_width = size_columns(tree, s, c, g.cols, items);
  if (in.run_mode == RunMode::ComputeSize && in.axis == RequestedAxis::Horizontal) {
    return LayoutOutput::of_size({c.known.width.value_or(grid_width + c.b.pb.width), c.known.height.value_or(0)});
  }
  baseline_shims(tree, s, c, g.cols, items);
  const float grid_height = size_rows(tree, s, c, g, items);
  Size<float> final_size{c.known.width.value_or(grid_width + c.b.pb.width),
                         c.known.height.value_or(grid_height + c.b.pb.height)};
  final_size.width = std::max(final_size.width, c.b.pb.width);
  final_size.height = std::max(final_size.height, c.b.pb.height);
  if (in.run_mode == RunMode::ComputeSize) return LayoutOutput::of_size(final_size);

  position_tracks(g.cols, c.column_gap, c.pbr.left, grid_width, content_keyword(s.justify_content));
  position_tracks(g.rows, c.row_gap, c.pbr.top, grid_height, content_keyword(s.align_content));
  Placed placed = place_in_areas(tree, s, c, g, items);
  absolutes(tree, s, c, g, children.absolutes, final_size, placed.escaped);

  return container_output(tree, s, c, final_size, placed);
}

}  // namespace box_layout
