/*
 * Finds abrupt changes in how elements are painted, and filters findings by the intents that
 * elements declare. For each track that is not looping, the painted samples become one entry per
 * frame, each property becomes a series, and the series scan's findings are dropped when input,
 * loading or intent explains them. A second pass compares the paint order of overlapping surfaces
 * between neighbouring frames. Entries and converted states hold pointers or references into the
 * recording, so it must outlive them and stay unchanged. The intent test is shared by both passes
 * and by the filter for findings made elsewhere.
 */
#include "kelp/motion_gate/check/painted.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "kelp/motion_gate/check/shared.h"

namespace kelp::motion_gate::check::painted {
namespace {

// Which intents excuse which kinds, one bit per family of defects.
std::uint16_t intent_mask(std::string_view kind) {
  // A kind is excused when the declared intent shares at least one bit with its row. Intent 0x04
  // therefore covers both "reversal" (0x06) and "jiggle" (0x04), while 0x02 covers only the first.
  struct Row {
    std::string_view kind;
    std::uint16_t bits;
  };
  // The array size must follow the number of rows: a larger size would leave rows with an empty
  // kind at the end.
  static constexpr std::array<Row, 17> rows{{{"overshoot", 0x01},   {"reversal", 0x06},         {"jiggle", 0x04},
                                             {"jerk", 0x08},        {"stop-start", 0x08},       {"pop-in", 0x20},
                                             {"pop-out", 0x20},     {"cut-exit", 0x20},         {"fade-snap", 0x20},
                                             {"text-swap", 0x20},   {"jump", 0x10},             {"offset-jump", 0x10},
                                             {"appear-then-jump", 0x10}, {"changes-twice", 0x10}, {"snap", 0x30},
                                             {"flash", 0x40},       {"flicker", 0x40}}};
  for (const Row& r : rows)
    if (r.kind == kind) return r.bits;
  // A kind without a row gets no bits, so no intent can excuse it.
  return 0;
}

bool sample_shows(const MotionRecording& rec, const TrackSample& s) {
  return is_present(s) && visible_area(s, rec.viewport) >= 1 && s.opacity >= threshold_of("faint");
}

bool in_motion(const TrackSample& s) { return (s.flags & (sample_flag::exiting | sample_flag::animating)) != 0; }

// Frames past the end of the list count as not instant, so the list may be shorter than the
// recording.
bool instant_at(const MotionRecording& rec, std::uint64_t frame) {
  return frame < rec.instant.size() && rec.instant[frame];
}

std::size_t inputs_in(const MotionRecording& rec, std::uint64_t lo, std::uint64_t hi) {
  return static_cast<std::size_t>(
      std::ranges::count_if(rec.kicks, [&](const Kick& k) { return lo <= k.frame && k.frame <= hi; }));
}

// Compares each frame in the range with the one before it, which is why the range starts no lower
// than 1. A pair with an empty entry on either side says nothing and is passed over.
bool hover_or_press_changes(std::span<const FrameEntry> entries, std::uint64_t lo, std::uint64_t hi) {
  for (std::uint64_t k = std::max<std::uint64_t>(lo, 1); k <= hi && k < entries.size(); ++k) {
    const FrameEntry& a = entries[k - 1];
    const FrameEntry& b = entries[k];
    if (a.sample && b.sample && (!(a.state.hover == b.state.hover) || !(a.state.press == b.state.press))) return true;
  }
  return false;
}

// Returns whether a series finding survives its possible explanations. Each kind has its own input
// rule, while intents and load frames apply to all of them.
bool kept(const MotionRecording& rec, const ElementTrack& track, std::span<const FrameEntry> entries,
          std::size_t row, const series::SeriesFinding& f) {
  const bool snap = f.kind == "snap";
  // A snap is excused by input on its own frame or the one before, or by a frame marked instant.
  // The guard on `f.at` prevents unsigned wraparound at frame 0.
  if (snap && (inputs_in(rec, f.at >= 1 ? f.at - 1 : 0, f.at) > 0 || instant_at(rec, f.at))) return false;
  // A flash is a change and a change back, so one input does not explain it; it takes two between
  // the start and the end.
  if (f.kind == "flash" && inputs_in(rec, f.from + 1, f.to) >= 2) return false;
  if (f.kind == "changes-twice" && inputs_in(rec, f.from + 1, f.to) > 0) return false;
  // Applies to the first property row only, so reordering PROPERTIES moves this exemption to
  // another property. A snap looks at its single step, the other kinds at their whole span.
  if (row == 0 && (snap ? hover_or_press_changes(entries, f.at, f.at) : hover_or_press_changes(entries, f.from + 1, f.to)))
    return false;
  if (intends(track, f.at, f.kind)) return false;
  // A load covers its own frame and the next two: one at frame 40 excuses findings at 40, 41 and
  // 42.
  return std::ranges::none_of(rec.load_frames, [&](std::uint64_t e) { return e <= f.at && f.at <= e + 2; });
}

std::string message(std::span<const FrameEntry> entries, std::string_view name, const series::SeriesFinding& f) {
  // A frame outside the recording or without a usable sample is shown as a dash rather than a
  // value.
  const auto v = [&](std::uint64_t frame) {
    return frame < entries.size() && entries[frame].sample ? value_text(entries[frame].state, name)
                                                           : std::string("–");
  };
  const std::string n(name);
  const std::string span = " over frames " + std::to_string(f.from) + "–" + std::to_string(f.to);
  if (f.kind == "snap") return n + " " + v(f.at - 1) + " → " + v(f.at) + " in one frame";
  if (f.kind == "flash") return n + " " + v(f.from) + " → " + v(f.at) + " → " + v(f.to) + span;
  return n + " " + v(f.from) + " → " + v(f.at - 1) + ", rests, then → " + v(f.to) + span;
}

// Runs the series scan once per property over one track. The entries are built once and shared by
// the values, the weights and the messages.
void property_diffs(const MotionRecording& rec, std::size_t t, const series::SeriesLimits& limits,
                    std::vector<PaintedDiff>& out) {
  const ElementTrack& track = rec.tracks[t];
  const std::vector<FrameEntry> entries = frame_entries(rec, track);
  if (std::ranges::none_of(entries, [](const FrameEntry& e) { return e.sample != nullptr; })) return;
  std::vector<series::SeriesSample> values(entries.size());
  for (std::size_t r = 0; r < PROPERTIES.size(); ++r) {
    const PaintedProperty& row = PROPERTIES[r];
    for (std::size_t f = 0; f < entries.size(); ++f) {
      // Bit `r` of `unchecked` belongs to row `r` of PROPERTIES, so the bits and the table must
      // keep the same order.
      const bool present = entries[f].sample && ((entries[f].state.unchecked >> r) & 1) == 0;
      // Most frames paint as the one before: its value is reused rather than worked out again.
      const bool as_before = present && f > 0 && values[f - 1].present && entries[f].state == entries[f - 1].state;
      values[f] = {.present = present,
                   .value = as_before ? values[f - 1].value : present ? row.value(entries[f].state) : series::Value{}};
    }
    const auto weight = [&](std::uint64_t i) { return painted_weight(entries, row, rec, i); };
    for (const series::SeriesFinding& f : series::scan(values, limits, weight))
      if (kept(rec, track, entries, r, f))
        out.push_back({.track = t, .label = short_key(track.key), .message = message(entries, row.name, f),
                       .kind = f.kind, .frame = f.at});
  }
}

struct ZCandidate {
  std::size_t track = 0;
  std::uint32_t z = 0;
  Box vis;
};

// Negative sizes count as zero, and boxes that only touch or lie apart give 0. A 10 by 10 box at
// (0,0) and another at (6,4) share 4 by 6, so the result is 24.
float overlap(const Box& a, const Box& b) {
  const float w = std::min(a.x + std::max(a.w, 0.0f), b.x + std::max(b.w, 0.0f)) - std::max(a.x, b.x);
  const float h = std::min(a.y + std::max(a.h, 0.0f), b.y + std::max(b.h, 0.0f)) - std::max(a.y, b.y);
  return std::max(w, 0.0f) * std::max(h, 0.0f);
}

// Tracks whose painted states come from the recorder, converted once per run.
struct Painted {
  const MotionRecording& rec;
  std::vector<std::vector<PaintedState>> states;

  explicit Painted(const MotionRecording& r) : rec(r), states(r.tracks.size()) {
    for (std::size_t t = 0; t < r.tracks.size(); ++t)
      for (const PaintedSample& p : r.tracks[t].painted) states[t].push_back(painted_state(p));
  }

  // The sample at `frame` and its painted state, when it has one.
  std::optional<std::pair<const TrackSample*, const PaintedState*>> at(std::size_t t, std::uint64_t frame) const {
    // States are stored by sample index, not frame number, so the frame is first turned into an
    // index. A track can have fewer painted states than samples, hence the bounds check.
    const std::optional<std::size_t> i = sample_index_at(rec.tracks[t], frame);
    if (!i || *i >= states[t].size() || states[t][*i].kind == PaintedKind::absent) return std::nullopt;
    return std::pair{&rec.tracks[t].samples[*i], &states[t][*i]};
  }
};

// Collects the surfaces solid enough for a change of order to be seen: at rest, at least half
// opaque, with a fill, gradient start or image that covers what lies below, and a visible area of
// 64 or more. They come out in track order.
std::vector<ZCandidate> z_candidates(const Painted& painted, std::uint64_t frame) {
  std::vector<ZCandidate> out;
  for (std::size_t t = 0; t < painted.rec.tracks.size(); ++t) {
    const auto found = painted.at(t, frame);
    if (!found) continue;
    const auto [s, p] = *found;
    if (!sample_shows(painted.rec, *s) || (s->flags & (sample_flag::exiting | sample_flag::following)) != 0 ||
        in_motion(*s) || s->opacity < 0.5f)
      continue;
    if (!(p->fill.a > 0.6f || p->gradient_from.a > 0.6f || p->kind == PaintedKind::image)) continue;
    if (vis_own_area(*s) < 64) continue;
    out.push_back({.track = t, .z = p->z, .vis = s->vis});
  }
  return out;
}

struct PairHash {
  std::size_t operator()(const std::pair<std::size_t, std::size_t>& p) const {
    return std::hash<std::size_t>{}(p.first) * 1000003u ^ std::hash<std::size_t>{}(p.second);
  }
};

// Carries the state of the paint-order pass. `seen` lasts for the whole run, so a pair of tracks
// is reported at most once, however often it trades places.
struct ZOrderScan {
  const Painted& painted;
  std::uint64_t window = 0;
  std::unordered_set<std::pair<std::size_t, std::size_t>, PairHash> seen;
  std::vector<PaintedDiff>& out;

  // The first later frame within the window at which the two are back in their old order.
  std::optional<std::uint64_t> back_frame(std::size_t a, std::size_t b, bool a_was_above, std::uint64_t o) const {
    const std::uint64_t n = painted.rec.frame_count;
    // Limits the search to `window` frames after `o` and to the recording. With `o` 50, a window
    // of 10 and 500 frames, it covers 51 to 60. Testing the window first keeps a huge value from
    // overflowing the sum.
    const std::uint64_t end = std::min(n, window >= n ? n : o + window + 1);
    for (std::uint64_t l = o + 1; l < end; ++l) {
      const auto pa = painted.at(a, l), pb = painted.at(b, l);
      if (pa && pb && (pa->second->z > pb->second->z) == a_was_above) return l;
    }
    return std::nullopt;
  }

  void compare(const ZCandidate& a, const ZCandidate& a0, const ZCandidate& b, const ZCandidate& b0, std::uint64_t o) {
    // Goes on only if the order flipped. With `a` going from 2 to 5 and `b` staying at 3, both
    // sides are true and the check continues. Equal depths count as `a` not being above, so
    // leaving a tie upwards is a flip as well.
    if ((a.z > b.z) != (a0.z <= b0.z)) return;
    // The two must overlap by at least 64 both before and after, otherwise the trade would hardly
    // show on one of the frames.
    if (overlap(a.vis, b.vis) < 64 || overlap(a0.vis, b0.vis) < 64) return;
    const std::string& ka = painted.rec.tracks[a.track].key;
    const std::string& kb = painted.rec.tracks[b.track].key;
    if (is_path_ancestor(ka, kb) || is_path_ancestor(kb, ka)) return;
    if (inputs_in(painted.rec, o >= 1 ? o - 1 : 0, o) > 0) return;
    // Ordering the two indices gives the pair the same key whichever track comes first.
    const std::pair key{std::min(a.track, b.track), std::max(a.track, b.track)};
    if (seen.contains(key)) return;
    const std::optional<std::uint64_t> back = back_frame(a.track, b.track, a0.z > b0.z, o);
    // The kind has to be settled here, since the instant exemption applies only to a snap and the
    // intent test depends on the kind.
    const std::string_view kind = back ? "flash" : "snap";
    if (!back && instant_at(painted.rec, o)) return;
    const auto moved = [](const ZCandidate& now, const ZCandidate& then) {
      // Subtracts the smaller depth from the larger, because the unsigned difference would
      // otherwise wrap.
      return now.z > then.z ? now.z - then.z : then.z - now.z;
    };
    // The track whose depth changed more is named as the subject. If `a` stays at 2 and `b` goes
    // from 1 to 5, `b` is reported as painting over `a`; on a tie it is `a`.
    const bool b_subject = moved(b, b0) > moved(a, a0);
    const ZCandidate& subject = b_subject ? b : a;
    const ZCandidate& other = b_subject ? a : b;
    const ElementTrack& track = painted.rec.tracks[subject.track];
    if (intends(track, o, kind)) return;
    // Recorded only once nothing excuses the swap, so a pair that was excused earlier can still be
    // reported at a later frame.
    seen.insert(key);
    out.push_back({.track = subject.track,
                   .label = short_key(track.key),
                   .message = std::string("z-order: paints ") + (subject.z > other.z ? "over " : "under ") +
                              short_key(painted.rec.tracks[other.track].key) + " in one frame" +
                              (back ? ", and back at frame " + std::to_string(*back) : ""),
                   .kind = kind,
                   .frame = o});
  }

  // Only tracks that are candidates on both frames are paired, so appearing or leaving is not
  // taken for a change of order. The pointers refer to `prev` and `cur` and are dropped on return.
  void frame(const std::vector<ZCandidate>& prev, const std::vector<ZCandidate>& cur, std::uint64_t o) {
    std::unordered_map<std::size_t, const ZCandidate*> before;
    for (const ZCandidate& c : prev) before.emplace(c.track, &c);
    // Each candidate's own entry of the frame before, looked up once rather than per pair.
    std::vector<std::pair<const ZCandidate*, const ZCandidate*>> both;
    for (const ZCandidate& c : cur)
      if (const auto it = before.find(c.track); it != before.end()) both.emplace_back(&c, it->second);
    for (std::size_t i = 0; i < both.size(); ++i) {
      const auto [a, a0] = both[i];
      for (std::size_t j = i + 1; j < both.size(); ++j) {
        const auto [b, b0] = both[j];
        // Most pairs keep their order: that test comes before any other.
        if ((a->z > b->z) == (a0->z <= b0->z)) compare(*a, *a0, *b, *b0, o);
      }
    }
  }
};

void z_order_diffs(const MotionRecording& rec, std::uint64_t window, std::vector<PaintedDiff>& out) {
  const std::uint64_t start = rec.warmup_end;
  // At least one frame after the end of warm-up is needed, because each comparison takes two
  // neighbouring frames.
  if (start + 1 >= rec.frame_count) return;
  const Painted painted(rec);
  ZOrderScan scan{.painted = painted, .window = window, .seen = {}, .out = out};
  std::vector<ZCandidate> prev = z_candidates(painted, start);
  for (std::uint64_t o = start + 1; o < rec.frame_count; ++o) {
    std::vector<ZCandidate> cur = z_candidates(painted, o);
    scan.frame(prev, cur, o);
    // Each frame's candidates are collected once and then serve as the earlier side of the next
    // comparison.
    prev = std::move(cur);
  }
}

}  // namespace

// The result is indexed by frame number and has one slot per recorded frame, so callers can step
// to a neighbour by index. Samples and painted states are matched by position, up to the shorter
// list.
std::vector<FrameEntry> frame_entries(const MotionRecording& rec, const ElementTrack& track) {
  std::vector<FrameEntry> entries(rec.frame_count);
  for (std::size_t i = 0; i < track.samples.size() && i < track.painted.size(); ++i) {
    const TrackSample& s = track.samples[i];
    if (s.frame >= entries.size() || s.frame < rec.warmup_end || !track.painted[i]) continue;
    const PaintedState state = painted_state(track.painted[i]);
    // A skipped frame leaves an empty slot, which later breaks the series there instead of giving
    // a step to compare.
    if (state.instant || !sample_shows(rec, s) || in_motion(s)) continue;
    entries[s.frame] = {.sample = &s, .state = state};
  }
  return entries;
}

float painted_weight(std::span<const FrameEntry> entries, const PaintedProperty& row, const MotionRecording& rec,
                     std::uint64_t i) {
  const auto at = [&](std::uint64_t k) -> float {
    // Frames beyond the end or without a sample weigh nothing, so next to an empty frame the other
    // one decides.
    if (k >= entries.size() || !entries[k].sample) return 0;
    const TrackSample& s = *entries[k].sample;
    const std::array<float, 4> e = visible_extent(s, rec.viewport);
    const VisibleRect r{.x = e[0], .y = e[1], .w = e[2], .h = e[3]};
    return row.weight(entries[k].state, r) * std::min(s.opacity, 1.0f);
  };
  // std::fmax returns the other operand when one is NaN, so a single undefined weight does not
  // spoil the result. Frame 0 has no predecessor and uses its own weight alone.
  return std::fmax(at(i), i >= 1 ? at(i - 1) : 0.0f);
}

// Looping tracks are left out of the property pass only; the paint-order pass still considers
// them. Both passes use the same window length.
std::vector<PaintedDiff> diff(const MotionRecording& rec, const std::unordered_set<std::size_t>& looping) {
  const series::SeriesLimits limits = series::limits_for(rec.fps, 0.04f);
  std::vector<PaintedDiff> out;
  for (std::size_t t = 0; t < rec.tracks.size(); ++t)
    if (!looping.contains(t) && !rec.tracks[t].painted.empty()) property_diffs(rec, t, limits, out);
  z_order_diffs(rec, limits.window_frames, out);
  return out;
}

bool intends(const ElementTrack& track, std::uint64_t frame, std::string_view kind) {
  const std::uint16_t mask = intent_mask(kind);
  if (mask == 0) return false;
  // At frame 0 both entries are 0, which repeats the lookup without changing the answer.
  for (const std::uint64_t f : {frame >= 1 ? frame - 1 : 0, frame}) {
    const std::optional<std::size_t> i = sample_index_at(track, f);
    if (!i || *i >= track.painted.size()) continue;
    const PaintedState p = painted_state(track.painted[*i]);
    if (p.kind != PaintedKind::absent && (p.intent & mask) != 0) return true;
  }
  return false;
}

std::vector<Finding> drop_waived(const MotionRecording& rec, std::vector<Finding> findings) {
  // A finding carries only the short key as its subject, and several tracks may share one, so each
  // key maps to a list of the tracks that declare an intent.
  std::unordered_map<std::string, std::vector<std::size_t>> declaring;
  for (std::size_t t = 0; t < rec.tracks.size(); ++t) {
    const bool declares = std::ranges::any_of(rec.tracks[t].painted, [](const PaintedSample& p) {
      const PaintedState s = painted_state(p);
      return s.kind != PaintedKind::absent && s.intent != 0;
    });
    if (declares) declaring[short_key(rec.tracks[t].key)].push_back(t);
  }
  if (declaring.empty()) return findings;
  // One matching track is enough to drop a finding. This relies on subjects being made with
  // short_key; a subject in another form finds no entry and is kept.
  std::erase_if(findings, [&](const Finding& f) {
    const auto it = declaring.find(f.subject);
    return it != declaring.end() &&
           std::ranges::any_of(it->second, [&](std::size_t t) { return intends(rec.tracks[t], f.frame, f.kind); });
  });
  return findings;
}

}  // namespace kelp::motion_gate::check::painted
