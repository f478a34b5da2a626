/*
 * Computes one sample of a synthetic source from its index. The index is turned into seconds, and
 * a visitor holding both picks the formula for the source's type; nothing is kept between calls.
 */
#include "kelp/tooling/recorder/signal.h"

#include <cmath>
#include <numbers>

namespace kelp::tooling::recorder {

namespace {

constexpr double tau = 2.0 * std::numbers::pi;

struct SampleOf {
  double t;
  std::uint64_t i;
  double operator()(const Tone&) const {
    // The first factor is 0 at 0 s, 1 at 0.8 s and 0 again at 1.6 s.
    return (0.5 - 0.5 * std::cos(tau * t / 1.6)) * 0.3 * std::sin(tau * 220.0 * t);
  }
  double operator()(const Silence&) const { return 0.0; }
  double operator()(const Sine& s) const { return std::sin(tau * s.frequency * t) * s.amplitude; }
  double operator()(const Samples& s) const {
    if (!s.buffer || s.buffer->empty()) return 0.0;
    // Looping goes by index alone, so the buffer isn't resampled to the requested rate.
    return (*s.buffer)[i % s.buffer->size()];
  }
};

}  // namespace

float sample_at(const SignalSource& source, std::uint32_t sample_rate, std::uint64_t i) {
  const double t = static_cast<double>(i) / static_cast<double>(sample_rate);
  return static_cast<float>(std::visit(SampleOf{.t = t, .i = i}, source));
}

}  // namespace kelp::tooling::recorder
