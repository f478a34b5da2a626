// Opacity that dips and comes back (flicker), blinks in one frame (fade-snap), and text
// replaced at full opacity in one frame (text-swap).
#include <algorithm>
#include <cmath>

#include "kelp/motion_gate/check/checks.h"
#include "kelp/motion_gate/check/format.h"

namespace kelp::motion_gate::check {
namespace {

using Interval = std::pair<std::uint64_t, std::uint64_t>;

// The first sample of a dip must come after warm-up and be clearly visible and not exiting. Later
// samples of the dip are not held to this.
bool starts_dip(const PassState& s, const TrackSample& x) {
  return x.frame > s.rec.warmup_end && x.opacity >= 0.6f && is_present(x) && (x.flags & sample_flag::shown) &&
         !(x.flags & sample_flag::exiting) && is_visible(x, s.rec.viewport);
}

std::vector<Interval> dips(PassState& s, std::size_t t) {
  const ElementTrack& track = s.rec.tracks[t];
  const std::vector<TrackSample>& v = track.samples;
  const std::uint64_t window = frames_of(0.3, s.rec.fps);
  std::vector<Interval> out;
  std::size_t j = 0;
  while (j < v.size()) {
    if (!starts_dip(s, v[j])) {
      ++j;
      continue;
    }
    const float o = v[j].opacity;
    std::optional<std::size_t> lowest;  // among the followers; the first lowest wins ties
    std::optional<std::size_t> back;
    // A missing frame ends the search, so a dip is never joined across a gap in the samples.
    for (std::size_t r = j + 1; r < v.size() && v[r].frame == v[r - 1].frame + 1 && v[r].frame <= v[j].frame + window; ++r) {
      if (!lowest || v[r].opacity < v[*lowest].opacity) lowest = r;
      const float m = v[*lowest].opacity;
      if (m <= o - 0.3f && v[r].opacity >= o - 0.1f) {
        back = r;
        break;
      }
    }
    if (!back) {
      // Only one sample is skipped, since a later start may still see its recovery within the
      // window. After a long steady stretch, this is how the start moves close enough to the dip.
      ++j;
      continue;
    }
    const std::uint64_t from = v[j].frame, to = v[*back].frame;
    // The starting frame is excluded and the returning frame included. Two or more kicks in that
    // span explain the dip, so neither a candidate nor an interval is recorded.
    const auto inside = std::ranges::count_if(s.rec.kicks, [&](const Kick& k) { return k.frame > from && k.frame <= to; });
    if (inside < 2) {
      s.candidates.push_back(
          {.track = t,
           .finding = {.kind = "flicker", .subject = short_key(track.key), .frame = v[*lowest].frame,
                       .detail = "opacity " + fixed(o, 2) + " → " + fixed(v[*lowest].opacity, 2) + " → " +
                                 fixed(v[*back].opacity, 2) + " over frames " + std::to_string(from) + "–" +
                                 std::to_string(to)}});
      out.emplace_back(from, to);
    }
    // Resuming after the recovery keeps the intervals from overlapping and one dip from being
    // filed again from a later start.
    j = *back + 1;
  }
  return out;
}

std::string quoted(const std::string& t) { return "\"" + t + "\""; }

// Compares each recorded text with the one before it, and needs samples on both the frame of
// change and the frame before.
void text_swaps(PassState& s, std::size_t t) {
  if (s.prep.parents.contains(t)) return;
  const ElementTrack& track = s.rec.tracks[t];
  for (std::size_t k = 1; k < track.texts.size(); ++k) {
    const auto& [f, now] = track.texts[k];
    const std::string& old = track.texts[k - 1].second;
    const TrackSample* cur = sample_at(track, f);
    const TrackSample* prev = f > 0 ? sample_at(track, f - 1) : nullptr;
    if (cur == nullptr || prev == nullptr || f <= s.rec.warmup_end) continue;
    // Text that extends or shortens the other is ignored, such as "Load" to "Loading". An empty
    // text is a prefix of everything, so filling or clearing an element is ignored too.
    if (now.starts_with(old) || old.starts_with(now)) continue;
    if (!s.rec.digits_count && strip_digits(old) == strip_digits(now)) continue;
    const std::uint8_t skip = sample_flag::exiting | sample_flag::animating | sample_flag::skip;
    if ((cur->flags & skip) || (prev->flags & skip)) continue;
    // The lower of the two opacities must reach 0.5, so a swap made while the element is dim on
    // either side is not filed.
    if (!is_present(*cur) || !(std::min(cur->opacity, prev->opacity) >= 0.5f) || !is_visible(*cur, s.rec.viewport))
      continue;
    s.candidates.push_back({.track = t,
                            .finding = {.kind = "text-swap", .subject = short_key(track.key), .frame = f,
                                        .detail = quoted(old) + " → " + quoted(now) + " in one frame"}});
  }
}

void fade_snaps(PassState& s, std::size_t t, const std::vector<Interval>& dipped) {
  const ElementTrack& track = s.rec.tracks[t];
  const std::vector<TrackSample>& v = track.samples;
  for (std::size_t i = 1; i < v.size(); ++i) {
    const TrackSample& p = v[i - 1];
    const TrackSample& x = v[i];
    // Samples on either side of a gap are not a single-frame step, however far apart their
    // opacities are.
    if (x.frame != p.frame + 1 || x.frame <= s.rec.warmup_end) continue;
    if (!(std::fabs(p.opacity - x.opacity) >= 0.5f)) continue;
    // Both ends of a dip are included, so the steep steps within a flicker are not filed a second
    // time as snaps.
    if (std::ranges::any_of(dipped, [&](const Interval& d) { return d.first <= x.frame && x.frame <= d.second; }))
      continue;
    // Visibility is judged on the brighter side, because the other may be fully transparent. For
    // 1.0 to 0.2 that is the earlier sample, for 0.2 to 1.0 the later one.
    const TrackSample& bright = p.opacity < x.opacity ? x : p;
    if (!is_present(bright) || !is_visible(bright, s.rec.viewport) || visible_area(bright, s.rec.viewport) < 16 ||
        !(bright.flags & sample_flag::shown))
      continue;
    if ((p.flags | x.flags) & (sample_flag::exiting | sample_flag::skip)) continue;
    s.candidates.push_back({.track = t,
                            .finding = {.kind = "fade-snap", .subject = short_key(track.key), .frame = x.frame,
                                        .detail = "opacity " + fixed(p.opacity, 2) + " → " + fixed(x.opacity, 2) +
                                                  " in one frame"}});
  }
}

}  // namespace

// dips has to run before fade_snaps, which uses its intervals to avoid reporting the same change
// twice.
void opacity_and_text_candidates(PassState& s, std::size_t t) {
  const std::vector<Interval> dipped = dips(s, t);
  text_swaps(s, t);
  fade_snaps(s, t, dipped);
}

}  // namespace kelp::motion_gate::check
