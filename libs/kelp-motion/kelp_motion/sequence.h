#pragma once
// Keyframe sequences: values a and b interpolated between timed keyframes.

#include <span>

#include "kelp_motion/easing.h"

namespace kelp_motion {

struct Keyframe {
  Easing easing{};  // shapes the stretch that ends at this keyframe
  double time = 0.0;
  float a = 0.0f;
  float b = 0.0f;  // interpolated values of b are never below 0
};

// A static list, borrowed and never copied by the motion code.
using Keyframes = std::span<const Keyframe>;

bool same_keyframes(Keyframes a, Keyframes b);

namespace sequence {
// The keyframe at `time`; an empty list stops the program.
Keyframe sample(Keyframes keyframes, double time);
}  // namespace sequence

}  // namespace kelp_motion
