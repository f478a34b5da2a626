#pragma once
// A value of four lanes moved from target to target on one spring and read
// at the caller's own clock rather than per frame: a window's frame as a
// host animates it (x, y, width, height). Re-targeting starts the new motion
// from where the old one is, with its velocity, so the value never jumps.

#include <array>
#include <optional>

#include "kelp_motion/spring.h"

namespace kelp_motion {

using Lanes4 = std::array<float, 4>;

struct Track4Sample {
  Lanes4 values{};
  Lanes4 velocities{};
};

struct SpringTrack4 {
  double start_time = 0;  // clock seconds at which the current motion started
  Lanes4 from{};          // lane values at the start
  Lanes4 velocity{};      // lane velocities at the start, per second
  Lanes4 to{};            // lane targets
  double end_time = 0;    // clock seconds after which every lane rests
  bool animated = false;  // false: the track stands at its targets at once
  SpringSpec spring{0.3f, 0.0f};

  // A motion toward `target` from the previous track sampled at `now`, or
  // from `current` at rest when there is none; none jumps. Its end is the
  // latest time at which any lane is still visibly moving (within 0.25 of
  // its target and 2.5 per second of rest).
  static SpringTrack4 start(const std::optional<SpringTrack4>& previous, std::optional<SpringSpec> spring,
                            const Lanes4& current, const Lanes4& target, double now);
  // The lanes at `now`: the targets at rest from the end on.
  Track4Sample sample(double now) const;
};

}  // namespace kelp_motion
