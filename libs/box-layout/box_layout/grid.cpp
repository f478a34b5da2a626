// Grid layout: explicit and implicit tracks, item placement, the track sizing algorithm
// (intrinsic sizes, maximising, flexible tracks, stretching) and alignment.

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "box_layout/detail/absolute.h"
#include "box_layout/detail/align.h"
#include "box_layout/detail/grid_placement.h"
#include "box_layout/detail/resolve.h"
#include "box_layout/tree.h"

namespace box_layout {

using namespace detail;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

struct Track {
  TrackSize fn;
  float base = 0;
  float limit = 0;
  bool collapsed = false;  // an empty auto-fit track
  float pos = 0;
  bool flexible() const { return fn.max.unit == Unit::Fraction; }
  float factor() const { return sane_factor(fn.max.value, 0); }
};

struct GridItem {
  NodeId node;
  const Style* style;
  BoxModel b;
  TrackSpan col, row;  // indexes into the track vectors
  // Baseline alignment in its row: 0 none, 1 first baseline, 2 last baseline; the shim
  // is the room before (first) or after (last) its margin box that lines it up.
  std::uint8_t baseline = 0;
  float shim = 0;
  float baseline_offset = 0;  // first: margin top plus baseline; last: baseline to margin bottom
};

// The track list with repetitions written out; auto repetitions take as many tracks as fit.
std::vector<Track> expand_tracks(const std::vector<TrackEntry>& list, std::optional<float> space, float gap,
                                 int* repetitions = nullptr) {
  auto fixed = [&](const TrackSize& t) -> float {
    if (auto v = resolve(t.max, space)) return *v;
    if (auto v = resolve(t.min, space)) return *v;
    return 0;
  };
  int auto_count = 1;
  const TrackEntry* auto_entry = nullptr;
  float others = 0;
  int other_tracks = 0;
  for (const TrackEntry& e : list) {
    if (e.repeat == TrackEntry::Repeat::AutoFill || e.repeat == TrackEntry::Repeat::AutoFit) {
      auto_entry = &e;
      continue;
    }
    int times = e.repeat == TrackEntry::Repeat::Count ? std::max<int>(e.count, 1) : 1;
    for (int i = 0; i < times; ++i)
      for (const TrackSize& t : e.tracks) {
        others += fixed(t);
        ++other_tracks;
      }
  }
  if (auto_entry && space && !auto_entry->tracks.empty()) {
    float one = 0;
    for (const TrackSize& t : auto_entry->tracks) one += fixed(t);
    int per = static_cast<int>(auto_entry->tracks.size());
    if (one > 0) {
      auto_count = 1;
      for (int c = 2; c < 10000; ++c) {
        float total = others + one * static_cast<float>(c) + gap * static_cast<float>(other_tracks + per * c - 1);
        if (total > *space + 1e-3f) break;
        auto_count = c;
      }
    }
  }
  if (repetitions) *repetitions = auto_count;
  std::vector<Track> out;
  for (const TrackEntry& e : list) {
    int times = 1;
    bool fit = false;
    if (e.repeat == TrackEntry::Repeat::Count) times = std::max<int>(e.count, 1);
    if (e.repeat == TrackEntry::Repeat::AutoFill || e.repeat == TrackEntry::Repeat::AutoFit) {
      times = auto_count;
      fit = e.repeat == TrackEntry::Repeat::AutoFit;
    }
    for (int i = 0; i < times; ++i)
      for (const TrackSize& t : e.tracks) {
        Track tr;
        tr.fn = t;
        tr.collapsed = fit;  // cleared below for tracks that hold an item
        out.push_back(tr);
      }
  }
  return out;
}

bool is_intrinsic(Length l) {
  return l.unit == Unit::Auto || l.unit == Unit::MinContent || l.unit == Unit::MaxContent ||
         l.unit == Unit::FitContent || l.unit == Unit::FitContentPercent;
}

// Sizes the tracks of one axis. `contribution(item, min)` gives an item's outer
// min-content (min = true) or max-content contribution on this axis.
template <class Contribution, class Spans>
void size_tracks(std::vector<Track>& tracks, float gap, AvailableSpace avail, std::vector<GridItem>& items,
                 Spans span_of, Contribution contribution, bool stretch_auto, bool horizontal) {
  std::optional<float> basis = avail.as_definite();
  for (Track& t : tracks) {
    if (t.collapsed) {
      t.base = t.limit = 0;
      continue;
    }
    Length mn = t.fn.min;
    if (mn.unit == Unit::Percent && !basis) mn = Length::auto_();
    t.base = is_intrinsic(mn) || mn.unit == Unit::Fraction ? 0 : resolve_spacing(mn, basis);
    Length mx = t.fn.max;
    if (mx.unit == Unit::Percent && !basis) mx = Length::auto_();
    if (mx.unit == Unit::Points || mx.unit == Unit::Percent) t.limit = std::max(resolve_spacing(mx, basis), t.base);
    else t.limit = kInf;
  }
  auto gaps_in = [&](TrackSpan s) {
    int open = 0;
    for (int i = s.start; i < s.end; ++i) open += !tracks[i].collapsed;
    return open > 1 ? gap * static_cast<float>(open - 1) : 0.0f;
  };
  auto min_fn_of = [&](const Track& t) {
    Length m = t.fn.min;
    if (m.unit == Unit::Percent && !basis) m = Length::auto_();
    return m;
  };
  auto crosses_flexible = [&](TrackSpan s) {
    for (int i = s.start; i < s.end; ++i)
      if (tracks[i].flexible()) return true;
    return false;
  };
  // The minimum contribution: a set min size, else the min-content contribution.
  auto minimum = [&](GridItem& it) { return contribution(it, true); };

  // Items spanning one track.
  for (GridItem& it : items) {
    TrackSpan s = span_of(it);
    if (s.span() != 1 || crosses_flexible(s)) continue;
    Track& t = tracks[s.start];
    if (t.collapsed) continue;
    Length mn = min_fn_of(t);
    if (mn.unit == Unit::MinContent) t.base = std::max(t.base, contribution(it, true));
    else if (mn.unit == Unit::MaxContent) t.base = std::max(t.base, contribution(it, false));
    else if (is_intrinsic(mn)) t.base = std::max(t.base, avail.kind == AvailableSpace::Kind::MaxContent && t.fn.max.unit == Unit::MaxContent ? contribution(it, false) : minimum(it));
    Length mx = t.fn.max;
    if (mx.unit == Unit::Percent && !basis) mx = Length::auto_();
    float c = -1;
    if (mx.unit == Unit::MinContent) c = contribution(it, true);
    else if (mx.unit == Unit::MaxContent || mx.unit == Unit::Auto) c = contribution(it, false);
    else if (mx.unit == Unit::FitContent || mx.unit == Unit::FitContentPercent) {
      float cap = mx.unit == Unit::FitContent ? resolve_spacing(Length::points(mx.value), basis)
                                              : resolve_spacing(Length::percent(mx.value), basis);
      c = std::min(contribution(it, false), cap);
      c = std::max(c, contribution(it, true));
    }
    if (c >= 0) t.limit = std::isinf(t.limit) ? c : std::max(t.limit, c);
  }
  for (Track& t : tracks)
    if (!std::isinf(t.limit) && t.limit < t.base) t.limit = t.base;

  // Items spanning several tracks, by increasing span: grow intrinsic tracks equally.
  // All items of one span size work from the same sizes; each track takes the largest
  // increase any of them asks of it (base sizes first, then growth limits).
  // Only the span sizes that items have: a grid of tens of thousands of
  // implicit tracks must not walk every size in between.
  std::vector<int> spans;
  for (GridItem& it : items) {
    const TrackSpan s = span_of(it);
    if (s.span() >= 2 && !crosses_flexible(s)) spans.push_back(s.span());
  }
  std::sort(spans.begin(), spans.end());
  spans.erase(std::unique(spans.begin(), spans.end()), spans.end());
  std::vector<float> planned;
  for (const int span : spans) {
    planned.assign(tracks.size(), -1);
    bool any = false;
    for (GridItem& it : items) {
      TrackSpan s = span_of(it);
      if (s.span() != span || crosses_flexible(s)) continue;
      any = true;
      std::vector<Track*> targets;
      float sum_base = gaps_in(s);
      for (int i = s.start; i < s.end; ++i) {
        sum_base += tracks[i].base;
        if (!tracks[i].collapsed && is_intrinsic(min_fn_of(tracks[i]))) targets.push_back(&tracks[i]);
      }
      float extra = minimum(it) - sum_base;
      if (extra <= 0 || targets.empty()) continue;
      // First up to the growth limits, then equally beyond them.
      std::vector<float> give(targets.size(), 0);
      float left = extra;
      for (int round = 0; round < 8 && left > 1e-4f; ++round) {
        int open = 0;
        for (std::size_t i = 0; i < targets.size(); ++i)
          if (targets[i]->base + give[i] < targets[i]->limit) ++open;
        if (open == 0) break;
        float share = left / static_cast<float>(open);
        for (std::size_t i = 0; i < targets.size(); ++i) {
          float room = targets[i]->limit - targets[i]->base - give[i];
          if (room <= 0) continue;
          float g = std::min(share, room);
          give[i] += g;
          left -= g;
        }
      }
      if (left > 1e-4f) {
        for (std::size_t i = 0; i < targets.size(); ++i) give[i] += left / static_cast<float>(targets.size());
      }
      for (std::size_t i = 0; i < targets.size(); ++i) {
        float& p = planned[static_cast<std::size_t>(targets[i] - tracks.data())];
        p = std::max(p, targets[i]->base + give[i]);
      }
    }
    if (!any) continue;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
      if (planned[i] >= 0) tracks[i].base = std::max(tracks[i].base, planned[i]);
      if (!std::isinf(tracks[i].limit) && tracks[i].limit < tracks[i].base) tracks[i].limit = tracks[i].base;
    }
    // Growth limits of tracks with an intrinsic maximum.
    std::fill(planned.begin(), planned.end(), -1);
    for (GridItem& it : items) {
      TrackSpan s = span_of(it);
      if (s.span() != span || crosses_flexible(s)) continue;
      std::vector<Track*> grow;
      float sum_limit = gaps_in(s);
      for (int i = s.start; i < s.end; ++i) {
        Track& t = tracks[i];
        sum_limit += std::isinf(t.limit) ? t.base : t.limit;
        if (!t.collapsed && is_intrinsic(t.fn.max)) grow.push_back(&t);
      }
      float extra_limit = contribution(it, false) - sum_limit;
      // Tracks whose growth limit is still infinite take the space first; one that an
      // item already capped keeps its limit.
      std::vector<Track*> open;
      for (Track* t : grow)
        if (std::isinf(t->limit)) open.push_back(t);
      if (!open.empty()) grow = std::move(open);
      if (extra_limit <= 0 || grow.empty()) continue;
      for (Track* t : grow) {
        float cur = std::isinf(t->limit) ? t->base : t->limit;
        float& p = planned[static_cast<std::size_t>(t - tracks.data())];
        p = std::max(p, cur + extra_limit / static_cast<float>(grow.size()));
      }
    }
    for (std::size_t i = 0; i < tracks.size(); ++i)
      if (planned[i] >= 0) tracks[i].limit = std::isinf(tracks[i].limit) ? planned[i] : std::max(tracks[i].limit, planned[i]);
  }
  // Items crossing a flexible track grow the base sizes of the flexible tracks they
  // span (with an intrinsic minimum) to their minimum contribution, by flex factor.
  for (GridItem& it : items) {
    TrackSpan s = span_of(it);
    if (!crosses_flexible(s)) continue;
    float sum_base = gaps_in(s), sum_factor = 0;
    std::vector<Track*> flex;
    for (int i = s.start; i < s.end; ++i) {
      sum_base += tracks[i].base;
      if (tracks[i].flexible() && !tracks[i].collapsed && is_intrinsic(min_fn_of(tracks[i]))) {
        flex.push_back(&tracks[i]);
        sum_factor += tracks[i].factor();
      }
    }
    // An item spanning several tracks with a flexible one has no content-based minimum:
    // without a set size it asks for its min size (or nothing) and its margins.
    float needed;
    const Length preferred = horizontal ? it.style->size.width : it.style->size.height;
    if (s.span() > 1 && (preferred.unit != Unit::Points || !resolve_size(preferred, std::nullopt))) {
      const std::optional<float> min_size = horizontal ? it.b.min.width : it.b.min.height;
      needed = min_size.value_or(0) + (horizontal ? it.b.margin.left + it.b.margin.right : it.b.margin.top + it.b.margin.bottom);
    } else {
      needed = minimum(it);
    }
    float extra = needed - sum_base;
    if (extra <= 0 || flex.empty()) continue;
    for (Track* t : flex) {
      float share = sum_factor > 0 ? t->factor() / sum_factor : 1.0f / static_cast<float>(flex.size());
      t->base += extra * share;
    }
  }
  for (Track& t : tracks) {
    if (std::isinf(t.limit)) t.limit = t.base;
    if (t.limit < t.base) t.limit = t.base;
  }

  auto total = [&]() {
    float sum = 0;
    int open = 0;
    for (const Track& t : tracks) {
      sum += t.base;
      open += !t.collapsed;
    }
    return sum + (open > 1 ? gap * static_cast<float>(open - 1) : 0.0f);
  };

  // Maximise: grow every track towards its growth limit.
  if (avail.kind == AvailableSpace::Kind::MaxContent) {
    for (Track& t : tracks)
      if (!t.flexible()) t.base = t.limit;
  } else if (avail.is_definite()) {
    float free = avail.value - total();
    for (int round = 0; round < 16 && free > 1e-4f; ++round) {
      int open = 0;
      for (const Track& t : tracks)
        if (!t.collapsed && !t.flexible() && t.base < t.limit) ++open;
      if (open == 0) break;
      float share = free / static_cast<float>(open);
      for (Track& t : tracks) {
        if (t.collapsed || t.flexible() || t.base >= t.limit) continue;
        float g = std::min(share, t.limit - t.base);
        t.base += g;
        free -= g;
      }
    }
  }

  // Flexible tracks.
  bool any_flex = false;
  for (const Track& t : tracks) any_flex |= t.flexible() && !t.collapsed;
  if (any_flex) {
    float fr = 0;
    if (avail.is_definite()) {
      std::vector<bool> inflexible(tracks.size(), false);
      for (int round = 0; round < 64; ++round) {
        float leftover = avail.value - (total() - [&] {
          float s = 0;
          for (std::size_t i = 0; i < tracks.size(); ++i)
            if (tracks[i].flexible() && !inflexible[i]) s += tracks[i].base;
          return s;
        }());
        float factors = 0;
        for (std::size_t i = 0; i < tracks.size(); ++i)
          if (tracks[i].flexible() && !inflexible[i] && !tracks[i].collapsed) factors += tracks[i].factor();
        fr = leftover / std::max(factors, 1.0f);
        bool changed = false;
        for (std::size_t i = 0; i < tracks.size(); ++i) {
          if (!tracks[i].flexible() || inflexible[i] || tracks[i].collapsed) continue;
          if (tracks[i].base > fr * tracks[i].factor()) {
            inflexible[i] = true;
            changed = true;
          }
        }
        if (!changed) break;
      }
    } else {
      for (const Track& t : tracks)
        if (t.flexible() && !t.collapsed) fr = std::max(fr, t.factor() > 1 ? t.base / t.factor() : t.base);
      for (GridItem& it : items) {
        TrackSpan s = span_of(it);
        if (!crosses_flexible(s)) continue;
        float fixed_sum = gaps_in(s), factors = 0;
        for (int i = s.start; i < s.end; ++i) {
          if (tracks[i].flexible()) factors += tracks[i].factor();
          else fixed_sum += tracks[i].base;
        }
        float c = contribution(it, avail.kind == AvailableSpace::Kind::MinContent);
        fr = std::max(fr, (c - fixed_sum) / std::max(factors, 1.0f));
      }
    }
    for (Track& t : tracks)
      if (t.flexible() && !t.collapsed) t.base = std::max(t.base, fr * t.factor());
  }

  // Stretch auto tracks into the free space.
  if (stretch_auto && avail.is_definite()) {
    float free = avail.value - total();
    int autos = 0;
    for (const Track& t : tracks) autos += !t.collapsed && t.fn.max.unit == Unit::Auto;
    if (free > 0 && autos > 0)
      for (Track& t : tracks)
        if (!t.collapsed && t.fn.max.unit == Unit::Auto) t.base += free / static_cast<float>(autos);
  }
}

bool has_percent(const std::vector<Track>& tracks) {
  for (const Track& t : tracks)
    if (t.fn.min.unit == Unit::Percent || t.fn.max.unit == Unit::Percent) return true;
  return false;
}

float tracks_total(const std::vector<Track>& tracks, float gap) {
  float sum = 0;
  int open = 0;
  for (const Track& t : tracks) {
    sum += t.base;
    open += !t.collapsed;
  }
  return sum + (open > 1 ? gap * static_cast<float>(open - 1) : 0.0f);
}

// Positions tracks from `start` with the content alignment's free-space distribution.
void position_tracks(std::vector<Track>& tracks, float gap, float start, float size, std::uint8_t keyword) {
  int open = 0;
  for (const Track& t : tracks) open += !t.collapsed;
  float free = size - tracks_total(tracks, gap);
  if (keyword == content_align::stretch || keyword == 9) keyword = content_align::start;
  Distribution d = distribute(keyword, free, static_cast<std::size_t>(open));
  float pos = start + d.first;
  bool first = true;
  for (Track& t : tracks) {
    if (t.collapsed) {
      t.pos = pos;
      continue;
    }
    if (!first) pos += gap + d.between;
    first = false;
    t.pos = pos;
    pos += t.base;
  }
}

std::vector<Track> implicit_tracks(const std::vector<TrackSize>& pattern, int before, int after_start, int count) {
  // Implicit tracks repeat the auto-track pattern forwards after the explicit grid and
  // backwards before it.
  std::vector<Track> out(static_cast<std::size_t>(count));
  std::vector<TrackSize> pat = pattern.empty() ? std::vector<TrackSize>{TrackSize{}} : pattern;
  int n = static_cast<int>(pat.size());
  for (int i = 0; i < count; ++i) {
    int idx = i < before ? ((before - i) % n == 0 ? 0 : n - (before - i) % n) : (i - after_start) % n;
    if (idx < 0) idx += n;
    out[static_cast<std::size_t>(i)].fn = pat[static_cast<std::size_t>(idx)];
  }
  return out;
}

}  // namespace

LayoutOutput compute_grid_layout(Tree& tree, NodeId node, const LayoutInput& in) {
  const Style& s = tree.style(node);
  BoxModel b = box_model(s, in.parent_size);
  Rect<float> pbr = b.padding_border();
  Size<std::optional<float>> k = own_known_size(in, b);
  if (in.run_mode == RunMode::ComputeSize && k.width && k.height) return LayoutOutput::of_size({*k.width, *k.height});
  const bool inherent = in.sizing_mode == SizingMode::InherentSize;
  const bool perform = in.run_mode == RunMode::PerformLayout;
  Size<std::optional<float>> inner{k.width ? std::optional<float>(max0(*k.width - b.pb.width)) : std::nullopt,
                                   k.height ? std::optional<float>(max0(*k.height - b.pb.height)) : std::nullopt};
  Size<AvailableSpace> avail{in.available_space.width.minus(b.margin_sum().width + b.pb.width),
                             in.available_space.height.minus(b.margin_sum().height + b.pb.height)};
  if (inherent && b.width_is_content) avail.width = AvailableSpace::max_content();
  if (inner.width) avail.width = AvailableSpace::definite(*inner.width);
  if (inner.height) avail.height = AvailableSpace::definite(*inner.height);
  const Size<std::optional<float>> basis = percent_basis(in, inner);
  const float column_gap = resolve_spacing(s.gap.width, basis.width);
  const float row_gap = resolve_spacing(s.gap.height, basis.height);

  // Items.
  std::vector<GridItem> items;
  std::vector<NodeId> absolutes;
  std::vector<const Style*> styles;
  for (std::size_t i = 0, n = tree.child_count(node); i < n; ++i) {
    NodeId c = tree.child(node, i);
    const Style& cs = tree.style(c);
    if (cs.display == Display::None) {
      if (perform) hide_child(tree, c);
      continue;
    }
    if (is_absolute(cs)) {
      absolutes.push_back(c);
      continue;
    }
    items.push_back(GridItem{c, &cs, {}, {}, {}});
    styles.push_back(&cs);
  }

  // Explicit tracks (auto repetitions fill the container's size, or its max size).
  std::optional<float> col_space = inner.width;
  if (!col_space && b.max.width) col_space = max0(*b.max.width - b.pb.width);
  if (!col_space && avail.width.is_definite()) col_space = avail.width.value;
  std::optional<float> row_space = inner.height;
  if (!row_space && b.max.height) row_space = max0(*b.max.height - b.pb.height);
  int col_repetitions = 1, row_repetitions = 1;
  std::vector<Track> cols = expand_tracks(s.grid_template_columns, col_space, column_gap, &col_repetitions);
  std::vector<Track> rows = expand_tracks(s.grid_template_rows, row_space, row_gap, &row_repetitions);
  const std::vector<std::vector<std::string>> col_line_names =
      explicit_line_names(s.grid_template_columns, s.grid_column_names, col_repetitions);
  const std::vector<std::vector<std::string>> row_line_names =
      explicit_line_names(s.grid_template_rows, s.grid_row_names, row_repetitions);
  // Template areas make the explicit grid at least as large as they are.
  for (const GridArea& a : s.grid_template_areas) {
    while (static_cast<int>(cols.size()) < a.column_end - 1)
      cols.push_back(Track{s.grid_auto_columns.empty() ? TrackSize{} : s.grid_auto_columns.front()});
    while (static_cast<int>(rows.size()) < a.row_end - 1)
      rows.push_back(Track{s.grid_auto_rows.empty() ? TrackSize{} : s.grid_auto_rows.front()});
  }
  const int explicit_cols = static_cast<int>(cols.size());
  const int explicit_rows = static_cast<int>(rows.size());

  std::vector<PlacedItem> placed =
      place_items(styles, explicit_cols, explicit_rows, s.grid_auto_flow,
                  LineNames{&col_line_names, &s.grid_template_areas, false},
                  LineNames{&row_line_names, &s.grid_template_areas, true});
  int col_lo = 0, col_hi = explicit_cols, row_lo = 0, row_hi = explicit_rows;
  for (const PlacedItem& p : placed) {
    col_lo = std::min(col_lo, p.column.start);
    col_hi = std::max(col_hi, p.column.end);
    row_lo = std::min(row_lo, p.row.start);
    row_hi = std::max(row_hi, p.row.end);
  }
  auto build = [](std::vector<Track>& explicit_tracks, const std::vector<TrackSize>& pattern, int lo, int hi, int count) {
    std::vector<Track> all = implicit_tracks(pattern, -lo, count - lo, hi - lo);
    for (int i = 0; i < count; ++i) all[static_cast<std::size_t>(i - lo)] = explicit_tracks[static_cast<std::size_t>(i)];
    explicit_tracks = std::move(all);
  };
  build(cols, s.grid_auto_columns, col_lo, col_hi, explicit_cols);
  build(rows, s.grid_auto_rows, row_lo, row_hi, explicit_rows);
  for (std::size_t i = 0; i < items.size(); ++i) {
    items[i].col = {placed[i].column.start - col_lo, placed[i].column.end - col_lo};
    items[i].row = {placed[i].row.start - row_lo, placed[i].row.end - row_lo};
    for (int c = items[i].col.start; c < items[i].col.end; ++c) cols[static_cast<std::size_t>(c)].collapsed = false;
    for (int r = items[i].row.start; r < items[i].row.end; ++r) rows[static_cast<std::size_t>(r)].collapsed = false;
  }

  const std::uint8_t justify_items = s.justify_items.is_set() ? s.justify_items.keyword : item_align::stretch;
  const std::uint8_t align_items = s.align_items.is_set() ? s.align_items.keyword : item_align::stretch;
  auto justify_of = [&](const GridItem& it) {
    return it.style->justify_self.is_set() ? it.style->justify_self.keyword : justify_items;
  };
  auto align_of = [&](const GridItem& it) {
    std::uint8_t k = it.style->align_self.is_set() ? it.style->align_self.keyword : align_items;
    if (!it.style->align_self.is_set() && !s.align_items.is_set() && it.b.aspect) k = item_align::start;
    return k;
  };
  auto area_size = [](const std::vector<Track>& tracks, TrackSpan sp, float gap) {
    float sum = 0;
    int open = 0;
    for (int i = sp.start; i < sp.end; ++i) {
      sum += tracks[static_cast<std::size_t>(i)].base;
      open += !tracks[static_cast<std::size_t>(i)].collapsed;
    }
    return sum + (open > 1 ? gap * static_cast<float>(open - 1) : 0.0f);
  };
  for (GridItem& it : items) it.b = box_model(*it.style, basis);

  // Columns.
  auto col_contribution = [&](GridItem& it, bool min) {
    if (min && it.b.min.width && !it.b.size.width) {
      return *it.b.min.width + it.b.margin.left + it.b.margin.right;
    }
    // The grid area is not known yet: a percentage width counts as auto here.
    Size<float> sz = measure_child(tree, it.node, {}, {std::nullopt, basis.height},
                                   {min ? AvailableSpace::min_content() : AvailableSpace::max_content(), AvailableSpace::max_content()},
                                   RequestedAxis::Horizontal);
    return sz.width + it.b.margin.left + it.b.margin.right;
  };
  const std::uint8_t jc = s.justify_content.is_set() ? s.justify_content.keyword : 9;
  const std::uint8_t ac = s.align_content.is_set() ? s.align_content.keyword : 9;
  const bool stretch_cols = jc == 9 || jc == content_align::stretch;
  const bool stretch_rows = ac == 9 || ac == content_align::stretch;
  auto col_span = [](const GridItem& it) { return it.col; };
  auto row_span = [](const GridItem& it) { return it.row; };
  std::vector<Track> cols_initial = cols;
  float grid_width;
  if (inner.width) {
    size_tracks(cols, column_gap, AvailableSpace::definite(*inner.width), items, col_span, col_contribution, stretch_cols, true);
    grid_width = *inner.width;
  } else {
    AvailableSpace aw = avail.width;
    if (aw.is_definite()) {
      size_tracks(cols, column_gap, AvailableSpace::max_content(), items, col_span, col_contribution, false, true);
      float max_total = tracks_total(cols, column_gap);
      if (max_total > aw.value) {
        cols = cols_initial;
        size_tracks(cols, column_gap, aw, items, col_span, col_contribution, stretch_cols, true);
      }
    } else {
      size_tracks(cols, column_gap, aw, items, col_span, col_contribution, false, true);
    }
    grid_width = tracks_total(cols, column_gap);
    if (inherent) grid_width = clamp_size(grid_width, opt_sub(b.min.width, b.pb.width), opt_sub(b.max.width, b.pb.width));
    if (has_percent(cols_initial)) {
      // Percentages count as auto for the intrinsic size, then resolve against it.
      cols = cols_initial;
      size_tracks(cols, column_gap, AvailableSpace::definite(grid_width), items, col_span, col_contribution, false, true);
    }
  }
  if (in.run_mode == RunMode::ComputeSize && in.axis == RequestedAxis::Horizontal) {
    return LayoutOutput::of_size({k.width.value_or(grid_width + b.pb.width), k.height.value_or(0)});
  }

  // Rows, with each item's width known from its columns.
  auto item_width = [&](GridItem& it) -> std::optional<float> {
    float area = area_size(cols, it.col, column_gap);
    // Percentages resolve against the item's columns, now that they are sized.
    const BoxModel ab = box_model(*it.style, {area, basis.height});
    if (ab.size.width) return clamp_size(*ab.size.width, ab.min.width, ab.max.width);
    if (justify_of(it) == item_align::stretch && !ab.margin_auto.left && !ab.margin_auto.right && !ab.width_is_content) {
      return clamp_size(max0(area - ab.margin.left - ab.margin.right), ab.min.width, ab.max.width);
    }
    return std::nullopt;
  };
  auto row_contribution = [&](GridItem& it, bool min) {
    (void)min;
    float area = area_size(cols, it.col, column_gap);
    Size<float> sz = measure_child(tree, it.node, {item_width(it), std::nullopt}, {area, std::nullopt},
                                   {AvailableSpace::definite(area), AvailableSpace::max_content()}, RequestedAxis::Vertical);
    return sz.height + it.b.margin.top + it.b.margin.bottom + it.shim;
  };

  // Baseline alignment: items sharing a row (their first one for first baselines, their
  // last for last baselines) line their baselines up; the shims add to their rows.
  {
    struct Group {
      std::uint8_t kind;
      int row;
      float offset;
    };
    std::vector<Group> groups;
    for (GridItem& it : items) {
      const std::uint8_t a = align_of(it);
      if ((a != item_align::baseline && a != item_align::last_baseline) || it.b.margin_auto.top ||
          it.b.margin_auto.bottom)
        continue;
      it.baseline = a == item_align::baseline ? 1 : 2;
      const float area = area_size(cols, it.col, column_gap);
      std::optional<float> h = it.b.size.height ? clamp_opt(it.b.size.height, it.b.min.height, it.b.max.height) : std::nullopt;
      LayoutOutput probe = perform_child(tree, it.node, apply_aspect({item_width(it), h}, it.b.aspect), {area, std::nullopt},
                                         {AvailableSpace::definite(area), AvailableSpace::max_content()});
      if (it.baseline == 1) {
        it.baseline_offset = it.b.margin.top + probe.first_baselines.y.value_or(probe.size.height);
      } else {
        // Without a last baseline of its own, the box's bottom edge stands for one.
        it.baseline_offset = it.b.margin.bottom;
      }
      const int row = it.baseline == 1 ? it.row.start : it.row.end;
      bool found = false;
      for (Group& g : groups)
        if (g.kind == it.baseline && g.row == row) {
          g.offset = std::max(g.offset, it.baseline_offset);
          found = true;
        }
      if (!found) groups.push_back({it.baseline, row, it.baseline_offset});
    }
    for (GridItem& it : items) {
      if (!it.baseline) continue;
      const int row = it.baseline == 1 ? it.row.start : it.row.end;
      for (const Group& g : groups)
        if (g.kind == it.baseline && g.row == row) it.shim = g.offset - it.baseline_offset;
    }
  }
  float grid_height;
  const std::vector<Track> rows_initial = rows;
  if (inner.height) {
    size_tracks(rows, row_gap, AvailableSpace::definite(*inner.height), items, row_span, row_contribution, stretch_rows, false);
    grid_height = *inner.height;
  } else {
    size_tracks(rows, row_gap, AvailableSpace::max_content(), items, row_span, row_contribution, false, false);
    grid_height = tracks_total(rows, row_gap);
    if (inherent) {
      float clamped = clamp_size(grid_height, opt_sub(b.min.height, b.pb.height), opt_sub(b.max.height, b.pb.height));
      if (clamped != grid_height && stretch_rows) {
        // A min or max height gives the rows a definite size to fill.
        rows = expand_tracks(s.grid_template_rows, clamped, row_gap);
        std::vector<Track> all = rows;
        build(all, s.grid_auto_rows, row_lo, row_hi, explicit_rows);
        for (GridItem& it : items)
          for (int r = it.row.start; r < it.row.end; ++r) all[static_cast<std::size_t>(r)].collapsed = false;
        rows = std::move(all);
        size_tracks(rows, row_gap, AvailableSpace::definite(clamped), items, row_span, row_contribution, stretch_rows, false);
      }
      grid_height = clamped;
    }
    if (has_percent(rows_initial)) {
      rows = rows_initial;
      size_tracks(rows, row_gap, AvailableSpace::definite(grid_height), items, row_span, row_contribution, false, false);
    }
  }
  Size<float> final_size{k.width.value_or(grid_width + b.pb.width), k.height.value_or(grid_height + b.pb.height)};
  final_size.width = std::max(final_size.width, b.pb.width);
  final_size.height = std::max(final_size.height, b.pb.height);
  if (in.run_mode == RunMode::ComputeSize) return LayoutOutput::of_size(final_size);

  position_tracks(cols, column_gap, pbr.left, grid_width, jc);
  position_tracks(rows, row_gap, pbr.top, grid_height, ac);

  // Items in their areas.
  Size<float> extent{};
  std::vector<EscapedBox> escaped;  // absolutely positioned boxes for our ancestors
  std::optional<float> first_baseline;
  std::optional<int> baseline_column;
  bool first_from_group = false;
  int first_row = 1 << 30;
  for (const GridItem& it : items) first_row = std::min(first_row, it.row.start);
  for (GridItem& it : items) {
    float ax = cols[static_cast<std::size_t>(it.col.start)].pos;
    float ay = rows[static_cast<std::size_t>(it.row.start)].pos;
    float aw = area_size(cols, it.col, column_gap);
    float ah = area_size(rows, it.row, row_gap);
    BoxModel cb = box_model(*it.style, {aw, ah});
    std::optional<float> w = cb.size.width ? std::optional<float>(clamp_size(*cb.size.width, cb.min.width, cb.max.width)) : std::nullopt;
    std::optional<float> h = cb.size.height ? std::optional<float>(clamp_size(*cb.size.height, cb.min.height, cb.max.height)) : std::nullopt;
    std::uint8_t js = justify_of(it), as = align_of(it);
    if (!w && js == item_align::stretch && it.style->size.width.unit == Unit::Auto && !cb.margin_auto.left &&
        !cb.margin_auto.right && !(cb.aspect && h))
      w = clamp_size(max0(aw - cb.margin.left - cb.margin.right), cb.min.width, cb.max.width);
    if (!h && as == item_align::stretch && it.style->size.height.unit == Unit::Auto && !cb.margin_auto.top &&
        !cb.margin_auto.bottom && !(cb.aspect && w))
      h = clamp_size(max0(ah - cb.margin.top - cb.margin.bottom), cb.min.height, cb.max.height);
    Size<std::optional<float>> known = apply_aspect({w, h}, cb.aspect);
    LayoutOutput out = perform_child(tree, it.node, known, {aw, ah},
                                     {AvailableSpace::definite(aw), AvailableSpace::definite(ah)});
    float free_x = aw - out.size.width - cb.margin.left - cb.margin.right;
    float free_y = ah - out.size.height - cb.margin.top - cb.margin.bottom;
    float x = ax + cb.margin.left, y = ay + cb.margin.top;
    if (cb.margin_auto.left || cb.margin_auto.right) {
      float f = max0(free_x);
      x += cb.margin_auto.left && cb.margin_auto.right ? f / 2 : (cb.margin_auto.left ? f : 0);
    } else {
      x += align_offset(js, free_x);
    }
    if (cb.margin_auto.top || cb.margin_auto.bottom) {
      float f = max0(free_y);
      y += cb.margin_auto.top && cb.margin_auto.bottom ? f / 2 : (cb.margin_auto.top ? f : 0);
    } else if (it.baseline == 1) {
      y += it.shim;
    } else if (it.baseline == 2) {
      y += free_y - it.shim;
    } else {
      y += align_offset(as, free_y);
    }
    Point<float> rel = relative_offset(*it.style, {aw, ah});
    Point<float> at{x + rel.x, y + rel.y};
    set_child_layout(tree, it.node, at, out, cb);
    adopt_escaped(escaped, out.escaped, at);
    extend_content(extent, at, out, *it.style);
    // The first baseline: that of the items of the first row aligned by their first
    // baselines, else of the item of the first row that comes first in the columns.
    if (it.row.start == first_row && it.baseline == 1 && !first_from_group) {
      first_from_group = true;
      first_baseline = at.y + (it.baseline_offset - cb.margin.top);
    } else if (!first_from_group && it.row.start == first_row &&
               (!baseline_column || it.col.start < *baseline_column)) {
      baseline_column = it.col.start;
      first_baseline = at.y + out.first_baselines.y.value_or(out.size.height);
    }
  }

  if (!absolutes.empty() && is_positioned(s)) {
    const ContainingBlock pad = padding_box(b, final_size);
    // An absolutely positioned child's containing block is the area between the grid
    // lines it names; an auto line, or one outside the grid, is the padding edge.
    auto edges = [](const std::vector<Track>& tracks, int lo, AbsoluteLines lines, float near, float far) {
      const int n = static_cast<int>(tracks.size());
      auto pos = [&](std::optional<int> line, bool start_side) -> std::optional<float> {
        if (!line) return std::nullopt;
        int t = *line - lo;
        if (t < 0 || t > n) return std::nullopt;
        if (start_side) return t < n ? tracks[static_cast<std::size_t>(t)].pos : tracks.back().pos + tracks.back().base;
        return t > 0 ? tracks[static_cast<std::size_t>(t - 1)].pos + tracks[static_cast<std::size_t>(t - 1)].base
                     : tracks.front().pos;
      };
      float a = n > 0 ? pos(lines.start, true).value_or(near) : near;
      float b = n > 0 ? pos(lines.end, false).value_or(far) : far;
      return std::pair<float, float>{a, std::max(a, b)};
    };
    const LineNames column_names{&col_line_names, &s.grid_template_areas, false};
    const LineNames row_names{&row_line_names, &s.grid_template_areas, true};
    for (NodeId c : absolutes) {
      const Style& cs = tree.style(c);
      if (cs.position == Position::Fixed) {
        escaped.push_back({c, {}, {pad.origin}, true});
        continue;
      }
      auto [x0, x1] = edges(cols, col_lo, absolute_lines(cs.grid_column, explicit_cols, column_names), pad.origin.x,
                            pad.origin.x + pad.size.width);
      auto [y0, y1] = edges(rows, row_lo, absolute_lines(cs.grid_row, explicit_rows, row_names), pad.origin.y,
                            pad.origin.y + pad.size.height);
      // Without insets: as the sole item of that area.
      layout_absolute_child(tree, c, {{x0, y0}, {x1 - x0, y1 - y0}}, {{x0, y0}}, {}, escaped);
    }
  } else {
    // The containing block lies further up: the static position is the content box's
    // start, whatever lines the child names.
    for (NodeId c : absolutes) {
      escaped.push_back({c, {}, {{pbr.left, pbr.top}}, tree.style(c).position == Position::Fixed});
    }
  }

  LayoutOutput out = LayoutOutput::of_size(final_size);
  out.content_size = {std::max(extent.width + pbr.right, final_size.width), std::max(extent.height + pbr.bottom, final_size.height)};
  out.first_baselines.y = first_baseline;
  finish_absolutes(tree, s, padding_box(b, final_size), escaped, out);
  return out;
}

}  // namespace box_layout
