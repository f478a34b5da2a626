#pragma once
// A landing in flight, as the commit starts it and the paint draws it. The node
// travels in layout space from where the landing began to its place; on top of
// that it is drawn displaced by its start offset while the travel begins and by
// its own painted offset once the travel ends. Each painted frame samples the
// offset the node was drawn with, so that the commit can restart the flight from
// where it shows when the layout moves under it.

#include <array>
#include <cstdint>
#include <optional>

namespace kelp::runtime::motion {

struct FlightRecord {
  std::uint64_t node = 0;
  std::array<float, 2> start_offset{};  // points
  double sample_time = 0;               // motion clock of the last sample
  std::uint64_t sample_generation = 0;  // commit generation of the last sample
  std::array<float, 2> velocity{};      // of the drawn offset, points per second
  bool sampled = false;
  std::array<float, 2> last_offset{};  // the node's own offset at the last sample
  // Written when the layout moved during the flight: what the landing still
  // added then (taken over by the new travel), and the share of the travel
  // that was still to run on each axis.
  std::array<float, 2> restart_sample{};
  std::array<float, 2> restart_progress{};
};

// What a landing adds to its node's travel now: how far it still draws the node
// from its own offset, and how fast that share changes.
struct FlightSample {
  std::array<float, 2> offset{};
  std::array<float, 2> velocity{};
};

// The travel progress per axis and its speed; none when the node has no travel.
struct TravelProgress {
  std::array<float, 2> value{};
  std::array<float, 2> velocity{};
};

// With progress p the node is drawn at its own offset plus (start - own) x (1 - p).
// Before the paint has sampled the record its own offset is unknown: nothing is added.
FlightSample track_sample(const FlightRecord& record, const std::optional<TravelProgress>& travel);

// The layout moved during the flight: the new travel takes over what the landing
// still added (`track_sample`, returned and kept in the record with the travel
// still to run), and from now on the landing starts from the offset the node
// was last drawn with.
FlightSample restart(FlightRecord& record, const std::optional<TravelProgress>& travel);

}  // namespace kelp::runtime::motion
