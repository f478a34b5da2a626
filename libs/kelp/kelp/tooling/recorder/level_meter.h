#pragma once
// The level meter of a recording: a smoothed mean square and a held peak,
// fed in blocks of samples computed from the source.

#include <cstdint>

#include "kelp/tooling/recorder/signal.h"

namespace kelp::tooling::recorder {

inline constexpr double floor_db = -160.0;

struct LevelMeter {
  double peak_db = floor_db;  // the held peak, dB
  double mean_square = 0.0;   // smoothed, linear
  std::uint64_t cursor = 0;   // the next sample to meter; the caller advances it

  // Meters samples [from, to) of `source` at `rate` samples per second.
  void feed(const SignalSource& source, std::uint64_t from, std::uint64_t to, std::uint32_t rate);
};

}  // namespace kelp::tooling::recorder
