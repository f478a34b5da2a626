/*
 * Moves four lanes on one spring, read at whatever clock time the caller passes. A new motion
 * takes the state sampled from the previous track as its starting values, and sampling solves each
 * lane from those, so a track is replaced rather than advanced.
 */
#include "kelp_motion/spring_track4.h"

#include <algorithm>

namespace kelp_motion {

SpringTrack4 SpringTrack4::start(const std::optional<SpringTrack4>& previous, std::optional<SpringSpec> spring,
                                 const Lanes4& current, const Lanes4& target, double now) {
  const Track4Sample at = previous ? previous->sample(now) : Track4Sample{.values = current, .velocities = {}};
  double duration = 0;
  if (spring) {
    for (std::size_t i = 0; i < 4; ++i) {
      // The segments start at 0, so their end is a duration, and the slowest lane sets it for all
      // four.
      const Segment settle = spring::segment(spring->duration, spring->bounce, 0.0, at.values[i] - target[i],
                                             at.velocities[i], 0.25f, 2.5f);
      duration = std::max(duration, std::max(settle.end, 0.0));
    }
  }
  // Without a spring, the 0.3 s fallback is not read, because sample returns the targets first.
  return {.start_time = now,
          .from = at.values,
          .velocity = at.velocities,
          .to = target,
          .end_time = now + duration,
          .animated = spring.has_value(),
          .spring = spring.value_or(SpringSpec{0.3f, 0.0f})};
}

Track4Sample SpringTrack4::sample(double now) const {
  if (!animated || !(now < end_time)) return {.values = to, .velocities = {}};
  const float t = static_cast<float>(std::max(now - start_time, 0.0));
  Track4Sample out;
  for (std::size_t i = 0; i < 4; ++i) {
    const spring::State s = spring::solve(spring.duration, spring.bounce, from[i], velocity[i], to[i], t);
    out.values[i] = s.value;
    out.velocities[i] = s.velocity;
  }
  return out;
}

}  // namespace kelp_motion
