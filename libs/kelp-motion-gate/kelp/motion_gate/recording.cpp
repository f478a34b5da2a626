/*
 * Finds an element's sample for a frame by binary search, which relies on the samples being in
 * ascending frame order.
 */
#include "kelp/motion_gate/recording.h"

#include <algorithm>

namespace kelp::motion_gate {

std::optional<std::size_t> sample_index_at(const ElementTrack& track, std::uint64_t frame) {
  const auto it = std::ranges::lower_bound(track.samples, frame, {}, &TrackSample::frame);
  // With samples at 3 and 5, a search for 4 stops at 5 and yields none.
  if (it == track.samples.end() || it->frame != frame) return std::nullopt;
  return static_cast<std::size_t>(it - track.samples.begin());
}

const TrackSample* sample_at(const ElementTrack& track, std::uint64_t frame) {
  const std::optional<std::size_t> i = sample_index_at(track, frame);
  return i ? &track.samples[*i] : nullptr;
}

}  // namespace kelp::motion_gate
