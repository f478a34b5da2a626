#pragma once
// The synthetic signals an audio recorder captures. Sample i of a source is
// computed from i alone, so metering and writing need no sample history.

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

namespace kelp::tooling::recorder {

// A 220 Hz sine whose amplitude swells from 0 to 0.3 and back every 1.6 seconds.
struct Tone {};
struct Silence {};
struct Sine {
  double frequency = 440;  // Hz
  double amplitude = 1;    // linear, 1 is full scale
};
// A buffer of samples played in a loop.
struct Samples {
  std::shared_ptr<const std::vector<float>> buffer;
};

using SignalSource = std::variant<Tone, Silence, Sine, Samples>;

// Sample `i` of `source` at `sample_rate` samples per second.
float sample_at(const SignalSource& source, std::uint32_t sample_rate, std::uint64_t i);

}  // namespace kelp::tooling::recorder
