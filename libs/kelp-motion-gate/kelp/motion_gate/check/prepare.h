#pragma once
// What the check pass works out once before any check runs: kick frames, which tracks
// have children, how often each track moved, the tracks left out as loops, and at which
// frames elements mount and unmount.

#include <cstdint>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kelp/motion_gate/check/shared.h"
#include "kelp/motion_gate/recording.h"

namespace kelp::motion_gate::check {

struct Prepared {
  std::vector<std::uint64_t> kick_frames;
  std::unordered_set<std::size_t> parents;
  std::vector<std::size_t> moved;  // per track: pairs of adjacent frames that moved
  std::unordered_map<std::size_t, std::unordered_set<std::uint64_t>> child_motion;  // parent -> frames
  std::unordered_set<std::size_t> looping;
  // Frame -> tracks, walked in ascending frame order.
  std::map<std::uint64_t, std::vector<std::size_t>> mounts;
  std::map<std::uint64_t, std::vector<std::size_t>> unmounts;
};

// A quantity of a sample whose reversals count: 0 opacity, 1..4 the rect's x, y, w, h.
float quantity(const TrackSample& s, std::size_t q);
// Turns of the quantity, each move measured from where the last one ended and counted once
// past the dead band (0.01 of opacity, 0.25 pt of the rect), less those within `half`
// frames after a kick.
std::size_t reversals(std::span<const TrackSample> samples, std::size_t q, std::span<const Kick> kicks,
                      std::uint64_t half);

Prepared prepare(const MotionRecording& rec);

namespace loops {
// Whether the track's loop phase runs as a loop.
bool is_looping(const ElementTrack& track, std::uint64_t frame_count);
// Adds the tracks that loop to `looping`.
void scan(std::span<const ElementTrack> tracks, std::span<const std::size_t> moved, std::span<const Kick> kicks,
          std::uint64_t half, std::uint64_t frame_count, std::unordered_set<std::size_t>& looping);
}  // namespace loops

}  // namespace kelp::motion_gate::check
