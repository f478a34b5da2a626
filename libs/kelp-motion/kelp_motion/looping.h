#pragma once
// Looping motion of an element: a value that repeats with a period (pulse,
// spin, sweep, swing, clock-synchronised wave) or a one-shot keyframe sequence.
// Its intensity fades in and out so loops never pop.

#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <variant>

#include "kelp_motion/easing.h"
#include "kelp_motion/segment.h"
#include "kelp_motion/sequence.h"
#include "kelp_motion/value.h"

namespace kelp_motion {

struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;
};

namespace curve {
struct Sweep {
  Easing easing{};
  Vec2 from, to;
};
struct Pulse {
  float from = 0.0f, to = 1.0f;
};
struct Wave {
  std::span<const Stop> points{};
  float period = 1.0f, offset = 0.0f, rest = 0.0f, extra = 0.0f;
};
struct Sequence {
  Keyframes keyframes{};
  double extra = 0.0;
};
struct Spin {};
struct Swing {
  Vec2 from, to;
};
}  // namespace curve

using LoopCurve = std::variant<curve::Sweep, curve::Pulse, curve::Wave, curve::Sequence, curve::Spin, curve::Swing>;

struct LoopSpec {
  LoopCurve curve{curve::Spin{}};
  double period = 1.0;  // seconds, finite and > 0
  double delay = 0.0;   // seconds, finite and >= 0; used when a loop starts over
};

namespace looping {

class Loop {
 public:
  // A new loop at motion time t, with its intensity at 0 for the commit step to spring up.
  static Loop create(const LoopSpec& spec, double t);

  void update(const LoopSpec& spec, double t);
  float value(bool reduced, double t, double shared) const;
  std::optional<Vec2> offset(bool reduced, double t) const;
  bool is_active(double t) const;
  // Moves the loop's clock (start and intensity segments) by dt.
  void shift(double dt);
  // Advances the phase by dt of loop time without touching the intensity.
  void advance(double dt);
  bool is_sequence() const { return std::holds_alternative<curve::Sequence>(spec_.curve); }
  void finish() { finished_ = true; }
  // Plays the loop again from its start, after its delay, and no longer holds it.
  void restart(double t) {
    start_ = t + spec_.delay;
    phase_ = 0.0;
    finished_ = false;
  }

  MotionValue& intensity() { return intensity_; }
  const LoopSpec& spec() const { return spec_; }
  double start() const { return start_; }
  double phase() const { return phase_; }
  bool finished() const { return finished_; }
  double progress(double t) const;

 private:
  MotionValue intensity_ = MotionValue::at(0.0f);
  LoopSpec spec_{};
  double start_ = 0.0;
  double phase_ = 0.0;
  bool finished_ = false;
};

}  // namespace looping

using Loops = std::unordered_map<NodeId, looping::Loop>;

}  // namespace kelp_motion
