// Grid track lists written out, implicit tracks, and track positions.

#include "box_layout/detail/grid_tracks.h"

#include <algorithm>

#include "box_layout/detail/align.h"

namespace box_layout::detail::grid {

namespace {

// A track's size where it is fixed, for counting auto repetitions.
float fixed_size(const TrackSize& t, std::optional<float> space) {
  // The maximum is tried before the minimum, so minmax(100, 200) counts as 200 and minmax(100,
  // 1fr) as 100. A track with neither side resolvable, such as auto or a percentage without a
  // definite space, counts as 0.
  if (auto v = resolve(t.max, space)) return *v;
  if (auto v = resolve(t.min, space)) return *v;
  return 0;
}

bool is_auto_repeat(const TrackEntry& e) {
  return e.repeat == TrackEntry::Repeat::AutoFill || e.repeat == TrackEntry::Repeat::AutoFit;
}

// How many times the auto repetition fits beside the other tracks.
int auto_repetitions(const std::vector<TrackEntry>& list, std::optional<float> space, float gap) {
  int auto_count = 1;
  const TrackEntry* auto_entry = nullptr;
  float others = 0;
  int other_tracks = 0;
  for (const TrackEntry& e : list) {
    if (is_auto_repeat(e)) {
      auto_entry = &e;
      continue;
    }
    // A count below 1 is read as 1, as in expand_tracks; the two must agree or the space reserved
    // here would not match the tracks written out.
    const int times = e.repeat == TrackEntry::Repeat::Count ? std::max<int>(e.count, 1) : 1;
    for (int i = 0; i < times; ++i)
      for (const TrackSize& t : e.tracks) {
        others += fixed_size(t, space);
        ++other_tracks;
      }
  }
  if (auto_entry && space && !auto_entry->tracks.empty()) {
    float one = 0;
    for (const TrackSize& t : auto_entry->tracks) one += fixed_size(t, space);
    const int per = static_cast<int>(auto_entry->tracks.size());
    // Repetitions adding up to zero size stay at one; without a gap they would fit at any count
    // and run to the loop's cap.
    if (one > 0) {
      auto_count = 1;
      for (int c = 2; c < 10000; ++c) {
        // One gap fewer than there are tracks. With space 320, gap 10, one track of 100 and no
        // others, three repetitions need 300 + 20 = 320 and fit, four need 430, so the count is 3.
        // The first repetition is kept even when it overflows.
        const float total = others + one * static_cast<float>(c) + gap * static_cast<float>(other_tracks + per * c - 1);
        if (total > *space + 1e-3f) break;
        auto_count = c;
      }
    }
  }
  return auto_count;
}

}  // namespace

ExpandedTracks expand_tracks(const std::vector<TrackEntry>& list, std::optional<float> space, float gap) {
  ExpandedTracks out;
  out.repetitions = auto_repetitions(list, space, gap);
  for (const TrackEntry& e : list) {
    int times = 1;
    bool fit = false;
    if (e.repeat == TrackEntry::Repeat::Count) times = std::max<int>(e.count, 1);
    if (is_auto_repeat(e)) {
      times = out.repetitions;
      fit = e.repeat == TrackEntry::Repeat::AutoFit;
    }
    for (int i = 0; i < times; ++i)
      for (const TrackSize& t : e.tracks) {
        Track tr;
        tr.fn = t;
        tr.collapsed = fit;  // cleared for tracks that hold an item
        out.tracks.push_back(tr);
      }
  }
  return out;
}

std::vector<Track> implicit_tracks(const std::vector<TrackSize>& pattern, int before, int after_start, int count) {
  std::vector<Track> out(static_cast<std::size_t>(count));
  const std::vector<TrackSize> pat = pattern.empty() ? std::vector<TrackSize>{TrackSize{}} : pattern;
  const int n = static_cast<int>(pat.size());
  for (int i = 0; i < count; ++i) {
    // Counting back from the explicit grid, the nearest track before it takes the pattern's last
    // entry: with before = 2 and n = 3, tracks 0 and 1 get entries 1 and 2. From after_start on,
    // the pattern begins at entry 0.
    int idx = i < before ? ((before - i) % n == 0 ? 0 : n - (before - i) % n) : (i - after_start) % n;
    // The remainder of a negative number is negative in C++, which happens for indexes from
    // `before` up to after_start.
    if (idx < 0) idx += n;
    out[static_cast<std::size_t>(i)].fn = pat[static_cast<std::size_t>(idx)];
  }
  return out;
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

float area_size(const std::vector<Track>& tracks, TrackSpan span, float gap) {
  float sum = 0;
  int open = 0;
  // The span must already be shifted to vector indexes, since a negative line number would read
  // out of bounds.
  for (int i = span.start; i < span.end; ++i) {
    sum += tracks[static_cast<std::size_t>(i)].base;
    open += !tracks[static_cast<std::size_t>(i)].collapsed;
  }
  return sum + (open > 1 ? gap * static_cast<float>(open - 1) : 0.0f);
}

void position_tracks(std::vector<Track>& tracks, float gap, float start, float size, std::uint8_t keyword) {
  int open = 0;
  for (const Track& t : tracks) open += !t.collapsed;
  // Negative when the tracks overflow `size`; it goes to distribute unclamped.
  const float free = size - tracks_total(tracks, gap);
  // Stretched tracks have taken the free space already; any left over stays at the end.
  if (keyword == content_align::stretch) keyword = content_align::start;
  const Distribution d = distribute(keyword, free, static_cast<std::size_t>(open));
  float pos = start + d.first;
  bool first = true;
  for (Track& t : tracks) {
    if (t.collapsed) {
      // A collapsed track sits at the end of the previous open one and adds no gap: bases 50,
      // collapsed, 30 with gap 10 from 0, with nothing to distribute, land at 0, 50 and 60.
      t.pos = pos;
      continue;
    }
    if (!first) pos += gap + d.between;
    first = false;
    t.pos = pos;
    pos += t.base;
  }
}

}  // namespace box_layout::detail::grid
