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

void restart(FlightRecord& record) {
  if (record.sampled) record.start_offset = record.last_offset;
}

}  // namespace kelp::runtime::motion
