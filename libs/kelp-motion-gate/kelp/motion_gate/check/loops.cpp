/*
 * Decides which tracks count as looping and adds their indices to a set owned by the caller. A
 * track qualifies through its recorded loop phase, or through frequent reversals in a long, mostly
 * moving recording. The phase test works on a list with NaN samples removed, so its helpers
 * compare frame numbers before treating neighbours as consecutive.
 */
#include <cmath>

#include "kelp/motion_gate/check/prepare.h"

namespace kelp::motion_gate::check::loops {
namespace {

using Phase = std::pair<std::uint64_t, float>;

std::vector<Phase> phase_list(const ElementTrack& track) {
  std::vector<Phase> out;
  for (const TrackSample& s : track.samples)
    if (!std::isnan(s.loop_phase)) out.emplace_back(s.frame, s.loop_phase);
  return out;
}

bool wraps(const std::vector<Phase>& phases) {
  for (std::size_t i = 1; i < phases.size(); ++i)
    if (phases[i].first == phases[i - 1].first + 1 && phases[i].second < phases[i - 1].second - 0.5f) return true;
  return false;
}

// Still changing at the run's last frame: the latest adjacent pair differs.
bool changes_at_end(const std::vector<Phase>& phases, std::uint64_t frame_count) {
  if (phases.size() < 2 || phases.back().first + 1 != frame_count) return false;
  for (std::size_t i = phases.size() - 1; i >= 1; --i)
    if (phases[i].first == phases[i - 1].first + 1) return phases[i].second != phases[i - 1].second;
  return false;
}

// Two successive samples at exactly 1.0 mean the phase finished and stayed there, which overrules
// both signs of looping in is_looping.
bool rests_at_one(const ElementTrack& track) {
  for (std::size_t i = 1; i < track.samples.size(); ++i)
    if (track.samples[i].loop_phase == 1.0f && track.samples[i - 1].loop_phase == 1.0f) return true;
  return false;
}

bool moves_back_and_forth(const ElementTrack& track, std::size_t moved, std::span<const Kick> kicks,
                          std::uint64_t half) {
  const std::size_t n = track.samples.size();
  // At least 60 samples, with 60% of them moved: for 100 samples, 60 is enough and 59 is not.
  if (n < 60 || moved * 10 < n * 6) return false;
  for (std::size_t q = 0; q < 5; ++q)
    if (reversals(track.samples, q, kicks, half) > 3) return true;
  return false;
}

}  // namespace

bool is_looping(const ElementTrack& track, std::uint64_t frame_count) {
  const std::vector<Phase> phases = phase_list(track);
  if (!wraps(phases) && !changes_at_end(phases, frame_count)) return false;
  return !rests_at_one(track);
}

// `moved` is indexed by track, so it needs an entry for each one. Existing entries in `looping`
// are kept.
void scan(std::span<const ElementTrack> tracks, std::span<const std::size_t> moved, std::span<const Kick> kicks,
          std::uint64_t half, std::uint64_t frame_count, std::unordered_set<std::size_t>& looping) {
  for (std::size_t t = 0; t < tracks.size(); ++t) {
    if (is_looping(tracks[t], frame_count) || moves_back_and_forth(tracks[t], moved[t], kicks, half))
      looping.insert(t);
  }
}

}  // namespace kelp::motion_gate::check::loops
