/*
 * Condenses a recording into lookups that later checks share. Motion is counted first, per track
 * and per parent; those counts then help to pick out loops, and the loop set is spread to
 * descendants once it has its seeds. Mounts and unmounts are read separately from the frames in
 * which a track has samples. The steps fill one `Prepared` in place, so their order in `prepare`
 * is part of the contract.
 */
#include "kelp/motion_gate/check/prepare.h"

#include <algorithm>
#include <cmath>

namespace kelp::motion_gate::check {
namespace {

// Smaller differences count as rest: 0.01 for the rect's numbers, 0.002 for opacity.
bool pair_moves(const TrackSample& a, const TrackSample& b) {
  for (std::size_t e = 0; e < 4; ++e)
    if (std::fabs(b.rect[e] - a.rect[e]) > 0.01f) return true;
  return std::fabs(b.opacity - a.opacity) > 0.002f;
}

void count_motion(const MotionRecording& rec, Prepared& p) {
  p.moved.assign(rec.tracks.size(), 0);
  for (std::size_t t = 0; t < rec.tracks.size(); ++t) {
    const ElementTrack& track = rec.tracks[t];
    for (std::size_t i = 1; i < track.samples.size(); ++i) {
      const TrackSample& a = track.samples[i - 1];
      const TrackSample& b = track.samples[i];
      // Samples on either side of a gap are not compared, since a jump across missing frames is
      // not motion between neighbours.
      if (b.frame != a.frame + 1 || !pair_moves(a, b)) continue;
      ++p.moved[t];
      // A set of frames, so several children moving in the same frame make the parent busy once.
      if (track.parent) p.child_motion[*track.parent].insert(b.frame);
    }
  }
}

// Both ends count: with `half` at 30, a kick at 100 covers frames 100 to 130.
bool after_kick(std::span<const Kick> kicks, std::uint64_t f, std::uint64_t half) {
  for (const Kick& k : kicks)
    if (k.frame <= f && f <= k.frame + half) return true;
  return false;
}

// Children of a parent that is busy most of its life, one of which swings back and forth:
// a spinner's dots, a wave's bars.
void add_busy_children(const MotionRecording& rec, std::uint64_t half, Prepared& p) {
  std::unordered_map<std::size_t, std::vector<std::size_t>> children;
  for (std::size_t t = 0; t < rec.tracks.size(); ++t)
    if (rec.tracks[t].parent) children[*rec.tracks[t].parent].push_back(t);
  for (const std::size_t parent : p.parents) {
    const std::size_t samples = rec.tracks[parent].samples.size();
    const auto frames = p.child_motion.find(parent);
    const std::size_t busy = frames == p.child_motion.end() ? 0 : frames->second.size();
    // Needs at least 60 samples and child motion in at least 60% of them, in whole numbers: 100
    // samples need 60 busy frames.
    if (samples < 60 || busy * 10 < samples * 6) continue;
    const std::vector<std::size_t>& kids = children[parent];
    const bool swings = std::ranges::any_of(kids, [&](std::size_t c) {
      const ElementTrack& child = rec.tracks[c];
      if (child.samples.size() < 2) return false;
      for (std::size_t q = 0; q < 5; ++q)
        if (reversals(child.samples, q, rec.kicks, half) > 3) return true;
      return false;
    });
    // One swinging child marks all its siblings, since the parts of one animation may each move
    // too little to qualify alone.
    if (swings) p.looping.insert(kids.begin(), kids.end());
  }
}

// Repeats until a pass adds nothing, so a child stored before its parent is still reached. Only a
// new insertion counts as progress, which guarantees an end.
void close_over_descendants(const MotionRecording& rec, Prepared& p) {
  for (bool added = true; added;) {
    added = false;
    for (std::size_t t = 0; t < rec.tracks.size(); ++t) {
      const std::optional<std::size_t> parent = rec.tracks[t].parent;
      if (parent && p.looping.contains(*parent) && p.looping.insert(t).second) added = true;
    }
  }
}

void map_mounts(const MotionRecording& rec, Prepared& p) {
  for (std::size_t t = 0; t < rec.tracks.size(); ++t) {
    const ElementTrack& track = rec.tracks[t];
    if (track.samples.empty()) continue;
    std::vector<std::uint64_t> frames;
    frames.reserve(track.samples.size());
    for (const TrackSample& s : track.samples) frames.push_back(s.frame);
    const auto enter = [&](std::map<std::uint64_t, std::vector<std::size_t>>& map, std::uint64_t f) {
      // Comings and goings up to and including the end of warmup are left out, so elements present
      // at the start are not mounts.
      if (f > rec.warmup_end) map[f].push_back(t);
    };
    enter(p.mounts, frames.front());
    // Each gap is an unmount followed by a fresh mount of the same track, so one track can appear
    // several times.
    for (const auto& [missing, back] : frame_gaps(frames)) {
      enter(p.unmounts, missing);
      enter(p.mounts, back);
    }
    // A track sampled up to the last frame has not unmounted: with 60 frames and a last sample at
    // 59, nothing is entered.
    if (frames.back() + 1 < rec.frame_count) enter(p.unmounts, frames.back() + 1);
  }
}

}  // namespace

float quantity(const TrackSample& s, std::size_t q) { return q == 0 ? s.opacity : s.rect[q - 1]; }

std::size_t reversals(std::span<const TrackSample> samples, std::size_t q, std::span<const Kick> kicks,
                      std::uint64_t half) {
  const float threshold = q == 0 ? 0.01f : 0.25f;
  if (samples.empty()) return 0;
  // Changes are measured from the value where the last move ended, so a slow drift adds up
  // until it passes the dead band.
  float reference = quantity(samples[0], q);
  std::size_t count = 0;
  int last_sign = 0;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    const float change = quantity(samples[i], q) - reference;
    // The negated test also skips a NaN change, which would otherwise become the reference.
    if (!(std::fabs(change) > threshold)) continue;
    const int sign = change > 0 ? 1 : -1;
    // The first move has no earlier direction and is not a turn. A turn after a kick goes
    // uncounted but still updates direction and reference, so the next one is judged from there.
    // For x going 0, 1, 0.9, 0 the step to 0.9 is ignored and the return to 0 counts once.
    if (last_sign != 0 && sign != last_sign && !after_kick(kicks, samples[i].frame, half)) ++count;
    last_sign = sign;
    reference = quantity(samples[i], q);
  }
  return count;
}

// Parents and motion counts must exist before the two loop searches, which read them, and the
// descendants come after both so that children of every loop found are included.
Prepared prepare(const MotionRecording& rec) {
  Prepared p;
  for (const Kick& k : rec.kicks) p.kick_frames.push_back(k.frame);
  for (const ElementTrack& t : rec.tracks)
    if (t.parent) p.parents.insert(*t.parent);
  count_motion(rec, p);
  // Half a second in frames, the time after a kick in which turns are put down to the input.
  const std::uint64_t half = frames_of(0.5, rec.fps);
  loops::scan(rec.tracks, p.moved, rec.kicks, half, rec.frame_count, p.looping);
  add_busy_children(rec, half, p);
  close_over_descendants(rec, p);
  map_mounts(rec, p);
  return p;
}

}  // namespace kelp::motion_gate::check
