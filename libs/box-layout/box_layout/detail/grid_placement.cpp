#include "box_layout/detail/grid_placement.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace box_layout::detail {

namespace {

// A placement on one axis before auto-placement: a definite span, or a span length only.
struct AxisPlacement {
  std::optional<TrackSpan> definite;
  int span = 1;
};

// Whether explicit line `index` (0 is line 1) carries `name`.
bool line_has_name(const LineNames& names, int index, const std::string& name) {
  if (names.explicit_names && index >= 0 && index < static_cast<int>(names.explicit_names->size())) {
    for (const std::string& n : (*names.explicit_names)[static_cast<std::size_t>(index)])
      if (n == name) return true;
  }
  if (names.areas) {
    for (const GridArea& a : *names.areas) {
      int start = (names.rows ? a.row_start : a.column_start) - 1;
      int end = (names.rows ? a.row_end : a.column_end) - 1;
      if ((index == start && name == a.name + "-start") || (index == end && name == a.name + "-end")) return true;
    }
  }
  return false;
}

// The n-th line named `name` from line `from` (exclusive) in direction `dir` (+1 or -1).
// When the explicit grid has too few, every implicit line beyond it counts as named.
int nth_named_line(const LineNames& names, const std::string& name, int from, int nth, int dir, int explicit_count) {
  int seen = 0;
  const int first = dir > 0 ? std::max(from + 1, 0) : std::min(from - 1, explicit_count);
  for (int i = first; i >= 0 && i <= explicit_count; i += dir)
    if (line_has_name(names, i, name) && ++seen == nth) return i;
  const int remaining = nth - seen;
  return dir > 0 ? std::max(from, explicit_count) + remaining : std::min(from, 0) - remaining;
}

// A named line: an area's own edge for a bare area name, else the n-th line of that
// name (counted from the end when n is negative).
int named_index(const GridLine& l, int explicit_count, const LineNames& names, bool start_side) {
  const int nth = l.value == 0 ? 1 : l.value;
  if (l.value == 0) {
    const std::string edge = l.name + (start_side ? "-start" : "-end");
    for (int i = 0; i <= explicit_count; ++i)
      if (line_has_name(names, i, edge)) return i;
  }
  if (nth > 0) return nth_named_line(names, l.name, -1, nth, 1, explicit_count);
  return nth_named_line(names, l.name, explicit_count + 1, -nth, -1, explicit_count);
}

std::optional<int> line_index(const GridLine& l, int explicit_count, const LineNames& names, bool start_side) {
  if (l.kind == GridLine::Kind::Named) return named_index(l, explicit_count, names, start_side);
  if (l.kind != GridLine::Kind::Line || l.value == 0) return std::nullopt;
  if (l.value > 0) return l.value - 1;
  return explicit_count + 1 + l.value;
}

int span_of(const GridLine& l) { return l.kind == GridLine::Kind::Span && l.value > 0 ? l.value : 1; }

// The far line of a span from a definite line: a count of tracks, or of lines with
// the span's name.
int span_end(const GridLine& span, int from, int dir, int explicit_count, const LineNames& names) {
  if (span.kind == GridLine::Kind::Span && !span.name.empty())
    return nth_named_line(names, span.name, from, span_of(span), dir, explicit_count);
  return from + dir * (span.kind == GridLine::Kind::Span ? span_of(span) : 1);
}

AxisPlacement resolve_axis(const GridPlacement& p, int explicit_count, const LineNames& names) {
  auto s = line_index(p.start, explicit_count, names, true);
  auto e = line_index(p.end, explicit_count, names, false);
  AxisPlacement out;
  if (s && e) {
    int a = std::min(*s, *e), b = std::max(*s, *e);
    if (a == b) b = a + 1;
    out.definite = TrackSpan{a, b};
  } else if (s) {
    out.definite = TrackSpan{*s, span_end(p.end, *s, 1, explicit_count, names)};
  } else if (e) {
    out.definite = TrackSpan{span_end(p.start, *e, -1, explicit_count, names), *e};
  } else {
    // Without a definite line a span counts tracks; one by name spans a single track.
    auto count = [](const GridLine& l) { return l.kind == GridLine::Kind::Span && l.name.empty() ? span_of(l) : 1; };
    out.span = std::max(count(p.start), count(p.end));
  }
  if (out.definite) out.span = out.definite->span();
  return out;
}

// Areas taken so far, as rectangles of (major, minor) track spans in flow-relative
// axes: the cost follows the number of items, not the cells they cover.
class Occupancy {
 public:
  // The first taken area that overlaps, if any: the cursor skips past it at once.
  const std::pair<TrackSpan, TrackSpan>* overlap(TrackSpan major, TrackSpan minor) const {
    for (const auto& r : taken_)
      if (r.first.start < major.end && major.start < r.first.end && r.second.start < minor.end &&
          minor.start < r.second.end)
        return &r;
    return nullptr;
  }
  bool free(TrackSpan major, TrackSpan minor) const { return overlap(major, minor) == nullptr; }
  void take(TrackSpan major, TrackSpan minor) { taken_.emplace_back(major, minor); }

 private:
  std::vector<std::pair<TrackSpan, TrackSpan>> taken_;
};

}  // namespace

AbsoluteLines absolute_lines(const GridPlacement& p, int explicit_count, const LineNames& names) {
  AbsoluteLines out{line_index(p.start, explicit_count, names, true), line_index(p.end, explicit_count, names, false)};
  if (out.start && !out.end && p.end.kind == GridLine::Kind::Span)
    out.end = span_end(p.end, *out.start, 1, explicit_count, names);
  if (out.end && !out.start && p.start.kind == GridLine::Kind::Span)
    out.start = span_end(p.start, *out.end, -1, explicit_count, names);
  if (out.start && out.end && *out.end < *out.start) std::swap(out.start, out.end);
  // The same line twice bounds nothing on the end side.
  if (out.start && out.end && *out.end == *out.start) out.end.reset();
  return out;
}

std::vector<std::vector<std::string>> explicit_line_names(const std::vector<TrackEntry>& list,
                                                          const std::vector<std::vector<std::string>>& between,
                                                          int auto_count) {
  std::vector<std::vector<std::string>> out;
  auto add = [&out](std::size_t line, const std::vector<std::string>& names) {
    if (names.empty()) return;
    if (out.size() <= line) out.resize(line + 1);
    out[line].insert(out[line].end(), names.begin(), names.end());
  };
  std::size_t line = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i < between.size()) add(line, between[i]);
    const TrackEntry& e = list[i];
    if (e.repeat == TrackEntry::Repeat::None) {
      line += e.tracks.size();
      continue;
    }
    const int times = e.repeat == TrackEntry::Repeat::Count ? std::max<int>(e.count, 1) : auto_count;
    for (int r = 0; r < times; ++r) {
      for (std::size_t k = 0; k < e.names.size() && k <= e.tracks.size(); ++k) add(line + k, e.names[k]);
      line += e.tracks.size();
    }
  }
  for (std::size_t i = list.size(); i < between.size(); ++i) add(line, between[i]);
  return out;
}

std::vector<PlacedItem> place_items(const std::vector<const Style*>& items, int explicit_columns, int explicit_rows,
                                    GridAutoFlow flow, const LineNames& column_names, const LineNames& row_names) {
  // Work in flow-relative axes: "major" is the axis the cursor advances across (rows for
  // row flow), "minor" the axis it fills first (columns for row flow).
  const bool row_flow = flow == GridAutoFlow::Row || flow == GridAutoFlow::RowDense;
  const bool dense = flow == GridAutoFlow::RowDense || flow == GridAutoFlow::ColumnDense;
  const std::size_t n = items.size();
  std::vector<AxisPlacement> major(n), minor(n);
  for (std::size_t i = 0; i < n; ++i) {
    AxisPlacement c = resolve_axis(items[i]->grid_column, explicit_columns, column_names);
    AxisPlacement r = resolve_axis(items[i]->grid_row, explicit_rows, row_names);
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
    while (const auto* r = occ.overlap(mj, {b, b + span})) b = std::max(b + 1, r->second.end);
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
      while (const auto* r = occ.overlap({cur_major, cur_major + mspan}, mn)) cur_major = std::max(cur_major + 1, r->first.end);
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
        const auto* r = occ.overlap({cur_major, cur_major + mspan}, {cur_minor, cur_minor + span});
        if (!r) break;
        cur_minor = std::max(cur_minor + 1, r->second.end);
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
