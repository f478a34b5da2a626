/*
 * Builds a recording by hand, without a runtime. Tracks come first, since the other calls on an
 * element take the index that `track` returns; `still`, `along` and `fade` all place their samples
 * through `put`, which keeps them in frame order.
 */
#include "kelp/motion_gate/testing/synthetic.h"

#include <algorithm>
#include <cmath>

namespace kelp::motion_gate::testing {

Synthetic::Synthetic(std::uint64_t frames, double fps, std::array<float, 2> viewport) {
  rec_.frame_count = frames;
  rec_.fps = fps;
  rec_.viewport = viewport;
}

std::size_t Synthetic::track(std::string key, std::optional<std::size_t> parent) {
  // The size before the push is the new track's index; the key is copied here because the next
  // line moves it away.
  rec_.key_index[key] = rec_.tracks.size();
  rec_.tracks.push_back({.parent = parent, .key = std::move(key)});
  return rec_.tracks.size() - 1;
}

TrackSample& Synthetic::put(std::size_t track, std::uint64_t frame, Box rect, float opacity) {
  std::vector<TrackSample>& samples = rec_.tracks[track].samples;
  const auto at = std::ranges::lower_bound(samples, frame, {}, &TrackSample::frame);
  TrackSample s{.frame = frame, .rect = rect, .vis = rect, .opacity = opacity, .loop_phase = NAN,
                .flags = sample_flag::shown};
  if (at != samples.end() && at->frame == frame) return *at = s;
  // The reference points into the vector, so a later insert into this track can invalidate it.
  return *samples.insert(at, s);
}

void Synthetic::still(std::size_t track, std::uint64_t from, std::uint64_t to, Box rect, float opacity) {
  for (std::uint64_t f = from; f < to; ++f) put(track, f, rect, opacity);
}

void Synthetic::along(std::size_t track, std::uint64_t from, std::size_t edge, const std::vector<float>& values,
                      Box base) {
  for (std::size_t k = 0; k < values.size(); ++k) {
    // From frame 10 on edge 1, the values {5, 8} give y = 5 at frame 10 and y = 8 at frame 11.
    Box r = base;
    (edge == 0 ? r.x : edge == 1 ? r.y : edge == 2 ? r.w : r.h) = values[k];
    put(track, from + k, r);
  }
}

void Synthetic::fade(std::size_t track, std::uint64_t from, const std::vector<float>& opacities, Box rect) {
  for (std::size_t k = 0; k < opacities.size(); ++k) put(track, from + k, rect, opacities[k]);
}

void Synthetic::paint(std::size_t track, std::uint64_t frame, const paint_probe::PaintSample& painted) {
  ElementTrack& t = rec_.tracks[track];
  const std::optional<std::size_t> i = sample_index_at(t, frame);
  if (!i) return;
  // Entries skipped by the growth stay empty. Place samples before painting them: a later insert
  // at an earlier frame shifts the samples but not these entries.
  if (t.painted.size() <= *i) t.painted.resize(*i + 1);
  t.painted[*i] = painted;
}

void Synthetic::text(std::size_t track, std::uint64_t frame, std::string text) {
  ElementTrack& t = rec_.tracks[track];
  // The first call decides, whatever its frame.
  if (!t.first_text) t.first_text = text;
  t.texts.emplace_back(frame, std::move(text));
}

void Synthetic::kick(std::uint64_t frame, std::string label) { rec_.kicks.push_back({frame, std::move(label)}); }

}  // namespace kelp::motion_gate::testing
