/*
 * Folds a block of samples into a recording's running levels. One pass finds the block's peak and
 * sum of squares; the meter then moves its mean square towards the block's and lets the held peak
 * fall, both by the time the block spans.
 */
#include "kelp/tooling/recorder/level_meter.h"

#include <algorithm>
#include <cmath>

namespace kelp::tooling::recorder {

namespace {

struct BlockSums {
  double peak = 0.0;
  double squares = 0.0;
};

BlockSums block_sums(const SignalSource& source, std::uint64_t from, std::uint64_t to, std::uint32_t rate) {
  BlockSums s;
  for (std::uint64_t i = from; i < to; ++i) {
    double v = sample_at(source, rate, i);
    // A single NaN or infinity would spoil the block's sum.
    if (!std::isfinite(v)) v = 0.0;
    s.peak = std::max(s.peak, std::fabs(v));
    s.squares += v * v;
  }
  return s;
}

double block_peak_db(double peak) {
  if (!std::isfinite(peak) || peak == 0.0) return floor_db;
  // A peak of 0.001 gives -60 dB; anything under 1e-8 is held at the floor.
  return std::max(20.0 * std::log10(peak), floor_db);
}

}  // namespace

void LevelMeter::feed(const SignalSource& source, std::uint64_t from, std::uint64_t to, std::uint32_t rate) {
  if (to <= from) return;
  const BlockSums sums = block_sums(source, from, to, rate);
  const double count = static_cast<double>(to - from);
  const double dt = count / static_cast<double>(rate);
  if (!(dt > 0.0)) return;
  double ms = sums.squares / count;
  if (!std::isfinite(ms) || ms < 0.0) ms = 0.0;
  // Rising levels are followed quickly, falling ones slowly.
  const double tau = ms > mean_square ? 0.03 : 0.3;
  // The exponential makes the decay depend on elapsed time, not block size: two silent blocks of
  // 0.05 s leave the same level as one of 0.1 s.
  mean_square += (ms - mean_square) * (1.0 - std::exp(-dt / tau));
  const double block = block_peak_db(sums.peak);
  const double fallen = peak_db - 20.0 * dt;  // the held peak falls by 20 dB a second
  peak_db = std::max(std::isnan(fallen) ? block : std::max(block, fallen), floor_db);
}

}  // namespace kelp::tooling::recorder
