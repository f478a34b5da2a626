#pragma once
// The runtime's looping motions and one-shot keyframe sequences as painting reads
// them: each node's loop on the node's own clock, its value, how far it moves its node,
// and whether it moves in steps (an idle window then sleeps between the steps instead
// of painting each frame).

#include <array>
#include <optional>

#include "kelp/commit/flat_list.h"
#include "kelp_motion/looping.h"
#include "kelp_motion/store/store.h"

namespace kelp::paint::sequences {

struct SequenceClock {
  double running = 0;  // the host clock, the time base of clock-synchronised waves
  double motion = 0;   // the motion clock
  float speed = 1;     // motion seconds per running second
};

// A node's loop read on the node's clock.
struct NodeSequence {
  const kelp_motion::looping::Loop* loop = nullptr;
  double time = 0;  // the node's clock time
  float rate = 1;   // the node's clock rate
  bool declared = false;  // the element still declares it (a dropped loop fades out)
};

class SequenceTable {
 public:
  SequenceTable() = default;
  // `clocks` answers the nodes' clock times and rates; without it every node runs on
  // the motion clock at rate 1.
  SequenceTable(const kelp_motion::Loops* loops, const kelp_motion::Store* clocks, SequenceClock clock,
                bool reduced_motion, bool wakes)
      : loops_(loops), clocks_(clocks), clock_(clock), reduced_(reduced_motion), wakes_(wakes) {}

  bool empty() const { return !loops_ || loops_->empty(); }
  // Asked of every node a build visits: a window without loops answers at the call.
  std::optional<NodeSequence> find(const commit::FlatNode& node) const {
    if (empty()) return std::nullopt;
    return find_running(node);
  }
  // The loop's value at the node's clock time (its still pose under reduced motion).
  float value(const NodeSequence& s) const;
  // The value when the loop scales what its node paints (see `drives_value`).
  std::optional<float> paint_factor(const NodeSequence& s) const;
  // How far a sweep or swing moves its node, in points: the loop's offset counts in
  // units of the node's own `size` (its midway pose under reduced motion). None for the
  // loops that do not move their node.
  std::optional<std::array<float, 2>> displacement(const NodeSequence& s, std::array<float, 2> size) const;
  const SequenceClock& clock() const { return clock_; }
  bool reduced_motion() const { return reduced_; }
  // Whether painting computes wake-ups for the visible loops.
  bool wakes() const { return wakes_; }

 private:
  std::optional<NodeSequence> find_running(const commit::FlatNode& node) const;

  const kelp_motion::Loops* loops_ = nullptr;
  const kelp_motion::Store* clocks_ = nullptr;
  SequenceClock clock_;
  bool reduced_ = false;
  bool wakes_ = true;
};

// Steps per second of a loop that moves in steps: a sweep with a stepped easing takes
// max(count, 1) steps a period. None for a loop that moves continuously.
std::optional<float> step_rate(const kelp_motion::LoopSpec& spec);

// Whether the loop's value scales what its node paints: pulses, waves and keyframe
// sequences. Spins turn and sweeps move the node instead.
bool drives_value(const kelp_motion::LoopSpec& spec);

}  // namespace kelp::paint::sequences
