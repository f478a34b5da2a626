#pragma once
// What a node's binding reads: a live cell of up to four lanes and how its
// changes are handed on. A timed source moves its sampled value from the
// previous value to the new one over `duration`; the others hand each new
// value on at once, with the source's mode.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "kelp/runtime/live/live_lanes.h"

namespace kelp::runtime::live {

// How a sample reaches its property: its value set at once, moved to, or moved
// from `first` to `second` over the sample's time. A source in `Written` mode
// takes each change in the form the cell's writer chose (`Live::write`).
enum class SampleMode : std::uint8_t { Set, MoveTo, FromTo, Written };

struct BindingSource {
  std::shared_ptr<const Live<Lanes>> cell;
  SampleMode mode = SampleMode::Set;
  bool timed = false;
  float duration = 0.0f;  // seconds
};

// One sample of a binding.
struct LiveSample {
  SampleMode mode = SampleMode::Set;
  double time = 0.0;       // seconds of a two-point motion
  Lanes first{};
  Lanes second{};
  bool still_moving = false;
};

// What the runtime last read of a binding's source.
struct SampleState {
  std::uint64_t seen = 0;  // the cell's generation
  Lanes last{};            // last emitted value
  bool started = false;
  // A timed move in progress: from, to, start time (none: the move starts
  // again at the next sample, as after a commit that resets motion).
  Lanes from{};
  Lanes to{};
  std::optional<double> start;
  bool moving = false;
};

// A new sample when the source changed since `state` (or a timed move is in
// progress at `time`); none otherwise.
std::optional<LiveSample> sample(const BindingSource& source, SampleState& state, double time);

}  // namespace kelp::runtime::live
