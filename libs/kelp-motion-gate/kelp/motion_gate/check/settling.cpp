// Defects over longer stretches: rows that animate as a view loads, motion that never
// rests, motion in kicks instead of one glide, and a scroll that stops following its end.
#include <algorithm>
#include <cmath>

#include "kelp/motion_gate/check/checks.h"
#include "kelp/motion_gate/check/format.h"

namespace kelp::motion_gate::check {
namespace {

// Takes the largest single change among the four box values, not a sum or a diagonal: a move of 3
// with a growth of 2 gives 3.
float largest_edge_change(const TrackSample& a, const TrackSample& b) {
  float d = 0;
  for (std::size_t e = 0; e < 4; ++e) d = std::max(d, std::fabs(b.rect[e] - a.rect[e]));
  return d;
}

// Gives the exclusive end of the stretch in which motion is put down to this load: the next kick
// or load, or else the end of the run. A kick or load on the load frame or the one after it does
// not close the window. With a load at 10, kicks at 11 and 40 and 100 frames, the end is 40.
std::uint64_t load_window_end(const PassState& s, std::uint64_t load) {
  std::uint64_t end = s.rec.frame_count;
  for (const std::uint64_t k : s.prep.kick_frames)
    if (k > load + 1) end = std::min(end, k);
  for (const std::uint64_t d : s.rec.load_frames)
    if (d > load + 1) end = std::min(end, d);
  return end;
}

struct Entry {
  std::size_t track;
  Finding finding;
};

// Entries whose parent also has one are left to the parent.
void keep_outermost(PassState& s, const std::vector<Entry>& entries) {
  // All tracks are listed before any is judged, so the order of entries doesn't matter. Only the
  // direct parent is looked up: a listed grandparent does not silence a track whose parent has no
  // entry.
  std::unordered_set<std::size_t> listed;
  for (const Entry& e : entries) listed.insert(e.track);
  for (const Entry& e : entries) {
    const std::optional<std::size_t> parent = s.rec.tracks[e.track].parent;
    if (!parent || !listed.contains(*parent)) s.findings.push_back(e.finding);
  }
}

bool counts_for_stop_start(const PassState& s, const TrackSample& x) {
  return x.frame > s.rec.warmup_end && x.opacity >= 0.25f && is_present(x) && is_visible(x, s.rec.viewport);
}

// Lists, in ascending order, the frames where the edge sets off again the way it was going, after
// a rest of at least three still steps and at most half. It must have travelled 0.25 or more since
// the previous such rest. Steps of 0.2, 0.2, 0, 0, 0, 0.2 give one restart, at the last step: rest
// is 3 and travelled 0.4.
std::vector<std::uint64_t> restarts(const PassState& s, const ElementTrack& track, std::size_t edge, std::uint64_t half) {
  std::vector<std::uint64_t> out;
  std::size_t rest = 0;
  float travelled = 0;
  int direction = 0;
  const TrackSample* ref = nullptr;
  for (const TrackSample& x : track.samples) {
    if (!counts_for_stop_start(s, x)) {
      // A sample that doesn't count wipes the history, so a rest is never measured across a hidden
      // stretch.
      rest = 0, travelled = 0, direction = 0, ref = nullptr;
      continue;
    }
    const TrackSample* before = ref;
    ref = &x;
    // A gap in the frames yields no step, but rest, travelled and direction carry over it.
    if (before == nullptr || x.frame != before->frame + 1) continue;
    const float step = x.rect[edge] - before->rect[edge];
    if (std::fabs(step) < 0.005f) {
      ++rest;
      continue;
    }
    const int sign = step > 0 ? 1 : -1;
    // Rests of one or two steps are taken as part of the motion and leave travelled running. A
    // longer one starts the travel afresh even if it gave no restart. The first departure is never
    // a restart, as direction is still 0.
    if (rest > 2) {
      if (rest <= half && sign == direction && travelled >= 0.25f) out.push_back(x.frame);
      travelled = 0;
    }
    rest = 0;
    travelled += std::fabs(step);
    direction = sign;
  }
  return out;
}

// Looks for three restarts within two seconds and reports the first of them. At 60 fps the window
// is 120 frames, so restarts at 100, 130, 180 and 260 give a finding at 100 with a count of 3, as
// 260 is 160 frames on.
std::optional<Finding> stop_start_of(const PassState& s, const ElementTrack& track, std::size_t edge) {
  const std::uint64_t window = frames_of(2, s.rec.fps), half = frames_of(0.5, s.rec.fps);
  const std::vector<std::uint64_t> r = restarts(s, track, edge, half);
  // Written as i + 2 < size because size - 2 would wrap round for fewer than two restarts.
  for (std::size_t i = 0; i + 2 < r.size(); ++i) {
    if (r[i + 2] - r[i] > window) continue;
    // Kicks from arriving data don't excuse the motion; any other kick between the first and third
    // restart does, and the search moves on to the next start.
    const bool input = std::ranges::any_of(s.rec.kicks, [&](const Kick& k) {
      return k.frame >= r[i] && k.frame <= r[i + 2] && !is_data_arriving(k);
    });
    if (input) continue;
    const auto count = std::ranges::count_if(r.begin() + static_cast<std::ptrdiff_t>(i), r.end(),
                                             [&](std::uint64_t f) { return f - r[i] <= window; });
    return Finding{.kind = "stop-start", .subject = short_key(track.key), .frame = r[i],
                   .detail = std::string(kEdgeNames[edge]) + " rests and sets off again " + std::to_string(count) +
                             " times in 2 s"};
  }
  return std::nullopt;
}

bool matches(const Box& a, const Box& b) {
  return std::fabs(a.x - b.x) <= 0.5f && std::fabs(a.y - b.y) <= 0.5f && std::fabs(a.w - b.w) <= 0.5f &&
         std::fabs(a.h - b.h) <= 0.5f;
}

}  // namespace

void load_motion(PassState& s) {
  for (const std::uint64_t load : s.rec.load_frames) {
    const std::uint64_t end = std::min(load_window_end(s, load), s.rec.frame_count);
    std::vector<Entry> entries;
    for (std::size_t t = 0; t < s.rec.tracks.size(); ++t) {
      const ElementTrack& track = s.rec.tracks[t];
      if (track.samples.empty() || s.prep.looping.contains(t)) continue;
      const std::uint64_t g0 = track.samples.front().frame;
      if (g0 < load || g0 > load + 2) continue;
      // The frame after the first sample is the baseline. Later frames are compared with it and
      // not with their neighbour, so slow drift adds up: at 0.3 a frame the limit of 1 is passed
      // four frames after it.
      const TrackSample* s1 = sample_at(track, g0 + 1);
      if (s1 == nullptr) continue;
      for (std::uint64_t g = g0 + 2; g < end; ++g) {
        const TrackSample* x = sample_at(track, g);
        // The track must be sampled without a break from its baseline; the first absent frame ends
        // its search.
        if (x == nullptr) break;
        const float d = largest_edge_change(*s1, *x);
        const bool faded = std::fabs(x->opacity - s1->opacity) > 0.1f;
        if (!is_present(*x) || !(d > 1 || faded) || !is_visible(*x, s.rec.viewport)) continue;
        const std::string what = d > 1 ? "moved " + fixed(d, 1) + " pt"
                                       : "faded " + fixed(s1->opacity, 2) + " → " + fixed(x->opacity, 2);
        entries.push_back({t, {.kind = "load-motion", .subject = short_key(track.key), .frame = g,
                               .detail = "loaded at frame " + std::to_string(g0) + ", then " + what + " by frame " +
                                         std::to_string(g)}});
        break;
      }
    }
    // Runs once per load, so a parent's entry for one load does not hide its child's for another.
    keep_outermost(s, entries);
  }
}

void never_settles(PassState& s) {
  const std::uint64_t last_kick =
      s.prep.kick_frames.empty() ? 0 : *std::ranges::max_element(s.prep.kick_frames);
  const std::uint64_t n = s.rec.frame_count, h = frames_of(0.5, s.rec.fps);
  // The first test keeps n - h from wrapping below zero. The second wants more than half a second
  // between the last kick and the tail: with h = 30 and n = 200 the tail starts at 170 and the
  // last kick may be no later than 139.
  if (!(h < n && last_kick + h < n - h)) return;
  std::vector<Entry> entries;
  for (std::size_t t = 0; t < s.rec.tracks.size(); ++t) {
    if (s.prep.looping.contains(t)) continue;
    const std::vector<const TrackSample*> tail = samples_at(s.rec.tracks, t, n - h, n);
    if (tail.size() < 2) continue;
    // Keeps the largest change between neighbouring samples, not the net travel, so a shake that
    // ends where it began still counts. Box changes and opacity share the one limit of 0.05.
    float change = 0;
    for (std::size_t i = 1; i < tail.size(); ++i)
      change = std::max({change, largest_edge_change(*tail[i - 1], *tail[i]),
                         std::fabs(tail[i]->opacity - tail[i - 1]->opacity)});
    const bool seen = std::ranges::any_of(tail, [&](const TrackSample* x) {
      return is_present(*x) && is_visible(*x, s.rec.viewport);
    });
    if (change > 0.05f && seen)
      entries.push_back({t, {.kind = "never-settles", .subject = short_key(s.rec.tracks[t].key), .frame = n - h,
                             .detail = "still moving " + fixed(change, 2) + " pt/frame in the last 0.5 s"}});
  }
  keep_outermost(s, entries);
}

void stop_start(PassState& s) {
  std::vector<Entry> entries;
  for (std::size_t t = 0; t < s.rec.tracks.size(); ++t) {
    if (s.prep.looping.contains(t)) continue;
    // Edge 1 is tried only when edge 0 has nothing, so a track gives at most one entry.
    std::optional<Finding> f = stop_start_of(s, s.rec.tracks[t], 0);
    if (!f) f = stop_start_of(s, s.rec.tracks[t], 1);
    if (f) entries.push_back({t, std::move(*f)});
  }
  // Sorts by depth, then by frame. The loop below checks an entry only against those already
  // reported, so outer tracks have to come first to cover the ones inside them.
  std::ranges::stable_sort(entries, {}, [&](const Entry& e) { return kicks::scan(s.rec.tracks, e.track, e.finding.frame); });
  const std::uint64_t window = frames_of(2, s.rec.fps);
  std::vector<std::pair<std::size_t, std::uint64_t>> reported;
  for (Entry& e : entries) {
    const std::vector<std::size_t> chain = kicks::ancestor_chain(s.rec.tracks, e.track);
    const auto in_chain = [&](std::optional<std::size_t> u) { return u && std::ranges::find(chain, *u) != chain.end(); };
    // An entry is covered when, within the window, a report exists for the track itself, an
    // ancestor, or a track whose parent is in this chain, such as a sibling. Two rows of one list
    // starting at 300 and 320 thus give one finding. Tracks without a parent don't cover each
    // other.
    const bool covered = std::ranges::any_of(reported, [&](const auto& r) {
      const std::uint64_t apart = r.second > e.finding.frame ? r.second - e.finding.frame : e.finding.frame - r.second;
      return apart <= window && (in_chain(r.first) || in_chain(s.rec.tracks[r.first].parent));
    });
    if (covered) continue;
    reported.emplace_back(e.track, e.finding.frame);
    s.findings.push_back(std::move(e.finding));
  }
}

// Follows each track that has a parent through its samples, remembering whether its bottom was
// last at the end of the visible box. Content at y -400 and 1000 high in a box from 0 to 600 has
// below = 0 and is pinned; if it grows to 1040, below becomes 40 and is reported.
void unpinned(PassState& s) {
  for (const ElementTrack& content : s.rec.tracks) {
    if (!content.parent) continue;
    const ElementTrack& viewport = s.rec.tracks[*content.parent];
    bool pinned = false;
    std::uint64_t pin_frame = 0;
    for (const TrackSample& x : content.samples) {
      const TrackSample* p = sample_at(viewport, x.frame);
      // The content counts as scrolled only while its visible box is the parent's box and it is
      // more than 1 taller than that; otherwise the pin is forgotten.
      if (p == nullptr || !matches(p->rect, x.vis) || !(x.rect.h > x.vis.h + 1)) {
        pinned = false;
        continue;
      }
      const float below = (x.rect.y + x.rect.h) - (x.vis.y + x.vis.h);
      const bool at_end = std::fabs(below) < 0.5f;
      // Between 0.5 and 2 below the end the pin holds and nothing is reported, so a slow slip is
      // still caught when it reaches 2.
      if (!pinned || at_end) {
        pinned = at_end;
        if (at_end) pin_frame = x.frame;
        continue;
      }
      // The span starts at pin_frame, so one input kick excuses the later frames until the end is
      // reached again and pin_frame moves past it.
      const bool input = std::ranges::any_of(s.rec.kicks, [&](const Kick& k) {
        return k.frame >= pin_frame && k.frame <= x.frame && !is_data_arriving(k);
      });
      if (x.frame > s.rec.warmup_end && below >= 2 && !input) {
        s.findings.push_back({.kind = "unpinned", .subject = short_key(content.key), .frame = x.frame,
                              .detail = "its end, pinned at frame " + std::to_string(pin_frame) + ", is " +
                                        fixed(below, 1) + " pt below the viewport"});
        // Dropping the pin limits this to one finding until the end is reached again.
        pinned = false;
      }
    }
  }
}

}  // namespace kelp::motion_gate::check
