// The grid track sizing algorithm for one axis: fixed sizes first, then intrinsic
// sizes from the items (single spans, growing spans, spans over flexible tracks),
// maximising, flexible tracks and stretching.

#include <algorithm>
#include <cmath>
#include <limits>

#include "box_layout/detail/grid_tracks.h"

namespace box_layout::detail::grid {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

bool is_intrinsic(Length l) {
  return l.unit == Unit::Auto || l.unit == Unit::MinContent || l.unit == Unit::MaxContent ||
         l.unit == Unit::FitContent || l.unit == Unit::FitContentPercent;
}

// The tracks of the axis being sized, with what every step asks of them.
struct Tracks {
  std::vector<Track>& tracks;
  const SizingAxis& axis;
  std::optional<float> basis;  // the definite size percentages resolve against

  TrackSpan span_of(const GridItem& it) const { return axis.columns ? it.col : it.row; }
  // A percentage against an indefinite size is auto.
  Length definite(Length l) const { return l.unit == Unit::Percent && !basis ? Length::auto_() : l; }
  float gaps_in(TrackSpan s) const {
    int open = 0;
    for (int i = s.start; i < s.end; ++i) open += !tracks[i].collapsed;
    return open > 1 ? axis.gap * static_cast<float>(open - 1) : 0.0f;
  }
  bool crosses_flexible(TrackSpan s) const {
    for (int i = s.start; i < s.end; ++i)
      if (tracks[i].flexible()) return true;
    return false;
  }
  float total() const { return tracks_total(tracks, axis.gap); }
};

// Base sizes and growth limits from the fixed sizing functions.
void initialise(Tracks& t) {
  for (Track& track : t.tracks) {
    if (track.collapsed) {
      track.base = track.limit = 0;
      continue;
    }
    const Length mn = t.definite(track.fn.min);
    track.base = is_intrinsic(mn) || mn.unit == Unit::Fraction ? 0 : resolve_spacing(mn, t.basis);
    const Length mx = t.definite(track.fn.max);
    if (mx.unit == Unit::Points || mx.unit == Unit::Percent) track.limit = std::max(resolve_spacing(mx, t.basis), track.base);
    else track.limit = kInf;
  }
}

// Items spanning one track that is not flexible size it by their contributions.
void size_single_spans(Tracks& t, std::vector<GridItem>& items, const Contribution& contribution) {
  const AvailableSpace avail = t.axis.avail;
  for (GridItem& it : items) {
    const TrackSpan s = t.span_of(it);
    if (s.span() != 1 || t.crosses_flexible(s)) continue;
    Track& track = t.tracks[s.start];
    if (track.collapsed) continue;
    const Length mn = t.definite(track.fn.min);
    if (mn.unit == Unit::MinContent) track.base = std::max(track.base, contribution(it, true));
    else if (mn.unit == Unit::MaxContent) track.base = std::max(track.base, contribution(it, false));
    else if (is_intrinsic(mn)) track.base = std::max(track.base, avail.kind == AvailableSpace::Kind::MaxContent && track.fn.max.unit == Unit::MaxContent ? contribution(it, false) : contribution(it, true));
    const Length mx = t.definite(track.fn.max);
    float c = -1;
    if (mx.unit == Unit::MinContent) c = contribution(it, true);
    else if (mx.unit == Unit::MaxContent || mx.unit == Unit::Auto) c = contribution(it, false);
    else if (mx.unit == Unit::FitContent || mx.unit == Unit::FitContentPercent) {
      const float cap = mx.unit == Unit::FitContent ? resolve_spacing(Length::points(mx.value), t.basis)
                                                    : resolve_spacing(Length::percent(mx.value), t.basis);
      c = std::min(contribution(it, false), cap);
      c = std::max(c, contribution(it, true));
    }
    if (c >= 0) track.limit = std::isinf(track.limit) ? c : std::max(track.limit, c);
  }
  for (Track& track : t.tracks)
    if (!std::isinf(track.limit) && track.limit < track.base) track.limit = track.base;
}

// What the items of one span size ask of the base sizes of the intrinsic tracks they
// span: first up to the growth limits, then equally beyond them. Each track takes the
// largest increase asked of it (-1: none).
std::vector<float> planned_bases(Tracks& t, std::vector<GridItem>& items, int span, const Contribution& contribution,
                                 bool& any) {
  std::vector<float> planned(t.tracks.size(), -1);
  for (GridItem& it : items) {
    const TrackSpan s = t.span_of(it);
    if (s.span() != span || t.crosses_flexible(s)) continue;
    any = true;
    std::vector<Track*> targets;
    float sum_base = t.gaps_in(s);
    for (int i = s.start; i < s.end; ++i) {
      sum_base += t.tracks[i].base;
      if (!t.tracks[i].collapsed && is_intrinsic(t.definite(t.tracks[i].fn.min))) targets.push_back(&t.tracks[i]);
    }
    const float extra = contribution(it, true) - sum_base;
    if (extra <= 0 || targets.empty()) continue;
    std::vector<float> give(targets.size(), 0);
    float left = extra;
    for (int round = 0; round < 8 && left > 1e-4f; ++round) {
      int open = 0;
      for (std::size_t i = 0; i < targets.size(); ++i)
        if (targets[i]->base + give[i] < targets[i]->limit) ++open;
      if (open == 0) break;
      const float share = left / static_cast<float>(open);
      for (std::size_t i = 0; i < targets.size(); ++i) {
        const float room = targets[i]->limit - targets[i]->base - give[i];
        if (room <= 0) continue;
        const float g = std::min(share, room);
        give[i] += g;
        left -= g;
      }
    }
    if (left > 1e-4f) {
      for (std::size_t i = 0; i < targets.size(); ++i) give[i] += left / static_cast<float>(targets.size());
    }
    for (std::size_t i = 0; i < targets.size(); ++i) {
      float& p = planned[static_cast<std::size_t>(targets[i] - t.tracks.data())];
      p = std::max(p, targets[i]->base + give[i]);
    }
  }
  return planned;
}

// What the items of one span size ask of the growth limits of the tracks with an
// intrinsic maximum they span (-1: nothing).
std::vector<float> planned_limits(Tracks& t, std::vector<GridItem>& items, int span, const Contribution& contribution) {
  std::vector<float> planned(t.tracks.size(), -1);
  for (GridItem& it : items) {
    const TrackSpan s = t.span_of(it);
    if (s.span() != span || t.crosses_flexible(s)) continue;
    std::vector<Track*> grow;
    float sum_limit = t.gaps_in(s);
    for (int i = s.start; i < s.end; ++i) {
      Track& track = t.tracks[i];
      sum_limit += std::isinf(track.limit) ? track.base : track.limit;
      if (!track.collapsed && is_intrinsic(track.fn.max)) grow.push_back(&track);
    }
    const float extra_limit = contribution(it, false) - sum_limit;
    // Tracks whose growth limit is still infinite take the space first; one that an
    // item already capped keeps its limit.
    std::vector<Track*> open;
    for (Track* track : grow)
      if (std::isinf(track->limit)) open.push_back(track);
    if (!open.empty()) grow = std::move(open);
    if (extra_limit <= 0 || grow.empty()) continue;
    for (Track* track : grow) {
      const float cur = std::isinf(track->limit) ? track->base : track->limit;
      float& p = planned[static_cast<std::size_t>(track - t.tracks.data())];
      p = std::max(p, cur + extra_limit / static_cast<float>(grow.size()));
    }
  }
  return planned;
}

// Items spanning several tracks, none flexible, by increasing span: they grow the
// intrinsic tracks equally. All items of one span size work from the same sizes.
void size_multiple_spans(Tracks& t, std::vector<GridItem>& items, const Contribution& contribution) {
  // Only the span sizes that items have: a grid of tens of thousands of implicit tracks
  // must not walk every size in between.
  std::vector<int> spans;
  for (GridItem& it : items) {
    const TrackSpan s = t.span_of(it);
    if (s.span() >= 2 && !t.crosses_flexible(s)) spans.push_back(s.span());
  }
  std::sort(spans.begin(), spans.end());
  spans.erase(std::unique(spans.begin(), spans.end()), spans.end());
  std::vector<Track>& tracks = t.tracks;
  for (const int span : spans) {
    bool any = false;
    const std::vector<float> bases = planned_bases(t, items, span, contribution, any);
    if (!any) continue;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
      if (bases[i] >= 0) tracks[i].base = std::max(tracks[i].base, bases[i]);
      if (!std::isinf(tracks[i].limit) && tracks[i].limit < tracks[i].base) tracks[i].limit = tracks[i].base;
    }
    const std::vector<float> limits = planned_limits(t, items, span, contribution);
    for (std::size_t i = 0; i < tracks.size(); ++i)
      if (limits[i] >= 0) tracks[i].limit = std::isinf(tracks[i].limit) ? limits[i] : std::max(tracks[i].limit, limits[i]);
  }
}

// Items crossing a flexible track grow the base sizes of the flexible tracks they span
// (with an intrinsic minimum) to their minimum contribution, by flex factor.
void size_flexible_spans(Tracks& t, std::vector<GridItem>& items, const Contribution& contribution) {
  const bool horizontal = t.axis.columns;
  for (GridItem& it : items) {
    const TrackSpan s = t.span_of(it);
    if (!t.crosses_flexible(s)) continue;
    float sum_base = t.gaps_in(s), sum_factor = 0;
    std::vector<Track*> flex;
    for (int i = s.start; i < s.end; ++i) {
      sum_base += t.tracks[i].base;
      if (t.tracks[i].flexible() && !t.tracks[i].collapsed && is_intrinsic(t.definite(t.tracks[i].fn.min))) {
        flex.push_back(&t.tracks[i]);
        sum_factor += t.tracks[i].factor();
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
      needed = contribution(it, true);
    }
    const float extra = needed - sum_base;
    if (extra <= 0 || flex.empty()) continue;
    for (Track* track : flex) {
      const float share = sum_factor > 0 ? track->factor() / sum_factor : 1.0f / static_cast<float>(flex.size());
      track->base += extra * share;
    }
  }
  for (Track& track : t.tracks) {
    if (std::isinf(track.limit)) track.limit = track.base;
    if (track.limit < track.base) track.limit = track.base;
  }
}

// Grows every track towards its growth limit: all the way under a max-content
// constraint, else into the free space.
void maximise(Tracks& t) {
  const AvailableSpace avail = t.axis.avail;
  if (avail.kind == AvailableSpace::Kind::MaxContent) {
    for (Track& track : t.tracks)
      if (!track.flexible()) track.base = track.limit;
  } else if (avail.is_definite()) {
    float free = avail.value - t.total();
    for (int round = 0; round < 16 && free > 1e-4f; ++round) {
      int open = 0;
      for (const Track& track : t.tracks)
        if (!track.collapsed && !track.flexible() && track.base < track.limit) ++open;
      if (open == 0) break;
      const float share = free / static_cast<float>(open);
      for (Track& track : t.tracks) {
        if (track.collapsed || track.flexible() || track.base >= track.limit) continue;
        const float g = std::min(share, track.limit - track.base);
        track.base += g;
        free -= g;
      }
    }
  }
}

// The size of one fr in a definite space: the flexible tracks share what the others
// leave, less any whose base is already larger than its share (they count as fixed).
float fr_in_definite_space(Tracks& t) {
  std::vector<Track>& tracks = t.tracks;
  float fr = 0;
  std::vector<bool> inflexible(tracks.size(), false);
  for (int round = 0; round < 64; ++round) {
    float flexible_bases = 0;
    for (std::size_t i = 0; i < tracks.size(); ++i)
      if (tracks[i].flexible() && !inflexible[i]) flexible_bases += tracks[i].base;
    const float leftover = t.axis.avail.value - (t.total() - flexible_bases);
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
  return fr;
}

// The size of one fr under a content constraint: the largest the tracks' bases and the
// items crossing them ask for.
float fr_from_content(Tracks& t, std::vector<GridItem>& items, const Contribution& contribution) {
  float fr = 0;
  for (const Track& track : t.tracks)
    if (track.flexible() && !track.collapsed) fr = std::max(fr, track.factor() > 1 ? track.base / track.factor() : track.base);
  for (GridItem& it : items) {
    const TrackSpan s = t.span_of(it);
    if (!t.crosses_flexible(s)) continue;
    float fixed_sum = t.gaps_in(s), factors = 0;
    for (int i = s.start; i < s.end; ++i) {
      if (t.tracks[i].flexible()) factors += t.tracks[i].factor();
      else fixed_sum += t.tracks[i].base;
    }
    const float c = contribution(it, t.axis.avail.kind == AvailableSpace::Kind::MinContent);
    fr = std::max(fr, (c - fixed_sum) / std::max(factors, 1.0f));
  }
  return fr;
}

void expand_flexible_tracks(Tracks& t, std::vector<GridItem>& items, const Contribution& contribution) {
  bool any_flex = false;
  for (const Track& track : t.tracks) any_flex |= track.flexible() && !track.collapsed;
  if (!any_flex) return;
  const float fr = t.axis.avail.is_definite() ? fr_in_definite_space(t) : fr_from_content(t, items, contribution);
  for (Track& track : t.tracks)
    if (track.flexible() && !track.collapsed) track.base = std::max(track.base, fr * track.factor());
}

// Auto tracks share the free space left.
void stretch_auto_tracks(Tracks& t) {
  if (!t.axis.stretch_auto || !t.axis.avail.is_definite()) return;
  const float free = t.axis.avail.value - t.total();
  int autos = 0;
  for (const Track& track : t.tracks) autos += !track.collapsed && track.fn.max.unit == Unit::Auto;
  if (free > 0 && autos > 0)
    for (Track& track : t.tracks)
      if (!track.collapsed && track.fn.max.unit == Unit::Auto) track.base += free / static_cast<float>(autos);
}

}  // namespace

void size_tracks(std::vector<Track>& tracks, const SizingAxis& axis, std::vector<GridItem>& items,
                 const Contribution& contribution) {
  // Room below zero (margins wider than the space) is no room: percentages of it are zero.
  const std::optional<float> basis = axis.avail.is_definite() ? std::optional<float>(max0(axis.avail.value)) : std::nullopt;
  Tracks t{tracks, axis, basis};
  initialise(t);
  size_single_spans(t, items, contribution);
  size_multiple_spans(t, items, contribution);
  size_flexible_spans(t, items, contribution);
  maximise(t);
  expand_flexible_tracks(t, items, contribution);
  stretch_auto_tracks(t);
}

}  // namespace box_layout::detail::grid
