// Motions of an edge that should take one monotonic path and stop where they rest: cut
// into separate motions, each judged for overshoot, jiggle and reversal.
#include <algorithm>
#include <cmath>

#include "kelp/motion_gate/check/checks.h"
#include "kelp/motion_gate/check/format.h"

namespace kelp::motion_gate::check {
namespace {

struct Motion {
  std::size_t a = 0, b = 0;  // step indices; its samples are a - 1 to b
};

// Groups steps into motions, where steps[k] is the change from sample k - 1 to k. A motion runs
// over one or two still steps but ends at three, or at an empty step. Moving steps 5, 6 and 9 make
// one motion from 5 to 9; with 5, 6 and 10 the first group spans two steps and is dropped, as a
// motion needs three.
std::vector<Motion> cut_motions(const std::vector<std::optional<float>>& steps) {
  std::vector<Motion> out;
  std::size_t k = 1;
  while (k < steps.size()) {
    if (!steps[k] || !(std::fabs(*steps[k]) > 0.01f)) {
      ++k;
      continue;
    }
    const std::size_t a = k;
    std::size_t last = k;
    for (std::size_t j = k + 1; j < steps.size() && steps[j] && j - last < 4; ++j)
      if (std::fabs(*steps[j]) > 0.01f) last = j;
    if (last - a + 1 >= 3) out.push_back({a, last});
    k = last + 1;
  }
  return out;
}

// Turns down a run that ends in the warmup, is never clearly seen, has an animating or skip flag
// on any sample, or has a kick during its steps. Any kick counts here, arriving data too, but one
// on the first sample, before the first step, does not.
bool judged(const PassState& s, std::span<const TrackSample> run) {
  if (run.back().frame <= s.rec.warmup_end) return false;
  const bool seen = std::ranges::any_of(run, [&](const TrackSample& x) {
    return is_present(x) && x.opacity >= 0.25f && is_visible(x, s.rec.viewport);
  });
  if (!seen) return false;
  if (std::ranges::any_of(run, [](const TrackSample& x) { return x.flags & (sample_flag::animating | sample_flag::skip); }))
    return false;
  return std::ranges::none_of(s.rec.kicks, [&](const Kick& k) {
    return k.frame >= run.front().frame + 1 && k.frame <= run.back().frame;
  });
}

int sign_of(float v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// Names at most one fault, in the order overshoot, jiggle, reversal. The path 0, 12, 10 has travel
// 10 and goes 2 past its rest, so it is an overshoot of 20%. The list must not be empty.
std::optional<std::pair<std::string_view, std::string>> shape(const std::vector<float>& v, const char* edge) {
  std::vector<int> segments;
  float anchor = v.front();
  for (std::size_t i = 1; i < v.size(); ++i) {
    // The anchor moves only after a change of more than 0.05, so smaller wobbles make no turn
    // while slow drift still adds up.
    if (!(std::fabs(v[i] - anchor) > 0.05f)) continue;
    const int dir = sign_of(v[i] - anchor);
    if (segments.empty() || segments.back() != dir) segments.push_back(dir);
    anchor = v[i];
  }
  if (segments.size() < 2) return std::nullopt;
  const std::size_t turns = segments.size() - 1;
  const float first = v.front(), last = v.back();
  const float travel = std::fabs(last - first);
  // With hardly any net travel its sign means little, so the first direction taken is used.
  const int dir = travel > 0.5f ? sign_of(last - first) : segments.front();
  float past = -INFINITY, wrong = -INFINITY;
  for (const float x : v) {
    past = std::max(past, (x - last) * dir);
    wrong = std::max(wrong, (first - x) * dir);
  }
  const auto [lo, hi] = std::ranges::minmax(v);
  const float amplitude = hi - lo;
  const std::string e = edge;
  // The travel test also keeps the percentage from dividing by zero. A path of 0, 5, 0 therefore
  // falls through to the last case.
  if (travel > 0.5f && past >= 1)
    return std::pair{"overshoot", e + " " + fixed(first, 1) + " → " + fixed(last, 1) + " passes its rest by " +
                                      fixed(past, 1) + " pt (" + fixed(past * 100 / travel, 0) + "%)"};
  if (turns >= 2 && amplitude >= 1)
    return std::pair{"jiggle", e + " reverses " + std::to_string(turns) + "× over " + fixed(amplitude, 1) + " pt (" +
                                   fixed(first, 1) + " → " + fixed(last, 1) + ")"};
  if (wrong >= 1)
    return std::pair{"reversal", e + " " + fixed(first, 1) + " → " + fixed(last, 1) + " heads " + fixed(wrong, 1) +
                                     " pt the wrong way first"};
  if (travel <= 0.5f && amplitude >= 1)
    return std::pair{"reversal", e + " goes " + fixed(amplitude, 1) + " pt out from " + fixed(first, 1) + " and back"};
  return std::nullopt;
}

}  // namespace

void motion_shape_candidates(PassState& s, std::size_t t, std::size_t edge) {
  const ElementTrack& track = s.rec.tracks[t];
  for (const Motion& m : cut_motions(painted_steps(track.samples, edge))) {
    // The run begins one sample before the first step to include the resting value; m.a is at
    // least 1, since cut_motions starts there.
    const std::span<const TrackSample> run(track.samples.begin() + static_cast<std::ptrdiff_t>(m.a - 1),
                                           track.samples.begin() + static_cast<std::ptrdiff_t>(m.b + 1));
    if (!judged(s, run)) continue;
    const auto found = shape(painted_lane(run, edge), kEdgeNames[edge]);
    if (!found) continue;
    // The run starts on the resting sample, so the first moving frame is one later.
    const std::uint64_t start = run.front().frame + 1;
    s.candidates.push_back(
        {.track = t,
         .finding = {.kind = found->first, .subject = short_key(track.key), .frame = start,
                     .detail = found->second + " over frames " + std::to_string(start) + "–" +
                               std::to_string(run.back().frame)}});
  }
}

}  // namespace kelp::motion_gate::check
