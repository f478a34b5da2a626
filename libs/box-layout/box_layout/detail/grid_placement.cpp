#include "box_layout/detail/grid_placement.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

namespace box_layout::detail {

namespace {

// A placement on one axis before auto-placement: a definite span, or a span length only.
struct AxisPlacement {
  std::optional<TrackSpan> definite;
  int span = 1;
};

std::optional<int> line_index(const GridLine& l, int explicit_count) {
  if (l.kind != GridLine::Kind::Line || l.value == 0) return std::nullopt;
  if (l.value > 0) return l.value - 1;
  return explicit_count + 1 + l.value;
}

int span_of(const GridLine& l) { return l.kind == GridLine::Kind::Span && l.value > 0 ? l.value : 1; }

AxisPlacement resolve_axis(const GridPlacement& p, int explicit_count) {
  auto s = line_index(p.start, explicit_count);
  auto e = line_index(p.end, explicit_count);
  AxisPlacement out;
  if (s && e) {
    int a = std::min(*s, *e), b = std::max(*s, *e);
    if (a == b) b = a + 1;
    out.definite = TrackSpan{a, b};
  } else if (s) {
    out.definite = TrackSpan{*s, *s + (p.end.kind == GridLine::Kind::Span ? span_of(p.end) : 1)};
  } else if (e) {
    int span = p.start.kind == GridLine::Kind::Span ? span_of(p.start) : 1;
    out.definite = TrackSpan{*e - span, *e};
  } else {
    out.span = std::max(p.start.kind == GridLine::Kind::Span ? span_of(p.start) : 1,
                        p.end.kind == GridLine::Kind::Span ? span_of(p.end) : 1);
  }
  if (out.definite) out.span = out.definite->span();
  return out;
}

// Cells taken so far, as (major, minor) pairs in flow-relative axes.
class Occupancy {
 public:
  bool free(TrackSpan major, TrackSpan minor) const {
    for (int a = major.start; a < major.end; ++a)
      for (int b = minor.start; b < minor.end; ++b)
        if (cells_.count({a, b})) return false;
    return true;
  }
  void take(TrackSpan major, TrackSpan minor) {
    for (int a = major.start; a < major.end; ++a)
      for (int b = minor.start; b < minor.end; ++b) cells_.insert({a, b});
  }

 private:
  std::set<std::pair<int, int>> cells_;
};

}  // namespace

std::vector<PlacedItem> place_items(const std::vector<const Style*>& items, int explicit_columns, int explicit_rows,
                                    GridAutoFlow flow) {
  // Work in flow-relative axes: "major" is the axis the cursor advances across (rows for
  // row flow), "minor" the axis it fills first (columns for row flow).
  const bool row_flow = flow == GridAutoFlow::Row || flow == GridAutoFlow::RowDense;
  const bool dense = flow == GridAutoFlow::RowDense || flow == GridAutoFlow::ColumnDense;
  const std::size_t n = items.size();
  std::vector<AxisPlacement> major(n), minor(n);
  for (std::size_t i = 0; i < n; ++i) {
    AxisPlacement c = resolve_axis(items[i]->grid_column, explicit_columns);
    AxisPlacement r = resolve_axis(items[i]->grid_row, explicit_rows);
    major[i] = row_flow ? r : c;
    minor[i] = row_flow ? c : r;
  }
  std::vector<std::optional<std::pair<TrackSpan, TrackSpan>>> placed(n);
  Occupancy occ;

  // 1. Items fixed on both axes.
  for (std::size_t i = 0; i < n; ++i) {
    if (major[i].definite && minor[i].definite) {
      placed[i] = {*major[i].definite, *minor[i].definite};
      occ.take(*major[i].definite, *minor[i].definite);
    }
  }
  // 2. Items locked to a major track (a row in row flow): the earliest free minor place.
  std::vector<std::pair<int, int>> row_cursors;  // major start -> minor cursor
  int minor_lo = 0;
  int minor_hi = row_flow ? explicit_columns : explicit_rows;
  for (std::size_t i = 0; i < n; ++i) {
    if (minor[i].definite) {
      minor_lo = std::min(minor_lo, minor[i].definite->start);
      minor_hi = std::max(minor_hi, minor[i].definite->end);
    } else {
      minor_hi = std::max(minor_hi, minor[i].span);
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (!major[i].definite || minor[i].definite) continue;
    TrackSpan mj = *major[i].definite;
    int start = minor_lo;
    if (!dense) {
      for (auto& [m, c] : row_cursors)
        if (m == mj.start) start = c;
    }
    int span = minor[i].span;
    int b = start;
    while (!occ.free(mj, {b, b + span})) ++b;
    TrackSpan mn{b, b + span};
    placed[i] = {mj, mn};
    occ.take(mj, mn);
    minor_hi = std::max(minor_hi, mn.end);
    bool found = false;
    for (auto& [m, c] : row_cursors)
      if (m == mj.start) {
        c = mn.end;
        found = true;
      }
    if (!found) row_cursors.emplace_back(mj.start, mn.end);
  }
  // 3. The rest, with the cursor.
  int major_lo = 0;
  for (std::size_t i = 0; i < n; ++i)
    if (placed[i]) major_lo = std::min(major_lo, placed[i]->first.start);
  int cur_major = major_lo, cur_minor = minor_lo;
  for (std::size_t i = 0; i < n; ++i) {
    if (placed[i]) continue;
    int mspan = major[i].span;
    if (dense) {
      cur_major = major_lo;
      cur_minor = minor_lo;
    }
    if (minor[i].definite) {
      TrackSpan mn = *minor[i].definite;
      if (!dense && mn.start < cur_minor) ++cur_major;
      cur_minor = mn.start;
      while (!occ.free({cur_major, cur_major + mspan}, mn)) ++cur_major;
      placed[i] = {TrackSpan{cur_major, cur_major + mspan}, mn};
    } else {
      int span = std::min(minor[i].span, minor_hi - minor_lo);
      span = std::max(span, 1);
      for (;;) {
        if (cur_minor + span > minor_hi) {
          cur_minor = minor_lo;
          ++cur_major;
          continue;
        }
        if (occ.free({cur_major, cur_major + mspan}, {cur_minor, cur_minor + span})) break;
        ++cur_minor;
      }
      placed[i] = {TrackSpan{cur_major, cur_major + mspan}, TrackSpan{cur_minor, cur_minor + minor[i].span}};
    }
    occ.take(placed[i]->first, placed[i]->second);
    cur_minor = placed[i]->second.end;
  }

  std::vector<PlacedItem> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = row_flow ? PlacedItem{placed[i]->second, placed[i]->first} : PlacedItem{placed[i]->first, placed[i]->second};
  }
  return out;
}

}  // namespace box_layout::detail
