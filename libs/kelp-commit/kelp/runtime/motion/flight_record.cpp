/*
 * Works out what a landing still adds to a node's travel and hands that over when the layout moves
 * in mid-flight. Both functions read the record's last painted offset, so they depend on the paint
 * having sampled it.
 */
#include "kelp/runtime/motion/flight_record.h"

namespace kelp::runtime::motion {

FlightSample track_sample(const FlightRecord& record, const std::optional<TravelProgress>& travel) {
  if (!record.sampled || !travel) return {};
  FlightSample out;
  for (int k = 0; k < 2; ++k) {
    const float gap = record.start_offset[k] - record.last_offset[k];
    out.offset[k] = gap * (1.0f - travel->value[k]);
    out.velocity[k] = -gap * travel->velocity[k];
  }
  return out;
}

FlightSample restart(FlightRecord& record, const std::optional<TravelProgress>& travel) {
  // Taken before the start offset changes: afterwards start and last offset are equal, and the
  // sample would be zero.
  const FlightSample sample = track_sample(record, travel);
  record.restart_sample = sample.offset;
  record.restart_progress = {};
  if (travel)
    for (int k = 0; k < 2; ++k) record.restart_progress[k] = 1.0f - travel->value[k];
  if (record.sampled) record.start_offset = record.last_offset;
  return sample;
}

}  // namespace kelp::runtime::motion
