#pragma once
// Momentum of a direct scroll gesture: once the contact lifts, the gesture's
// scroll container glides on and, pulled beyond its range, springs back.
// The scroll step calls it once per frame for each axis of each container.

#include <cstdint>

#include "kelp/commit/flat_list.h"
#include "kelp/window_state/gesture_state.h"

namespace kelp::input {


// One axis of a scroll container's state.
struct AxisScroll {
  double offset = 0;    // points, 0 at the start of the range
  float velocity = 0;   // points per second
  double max_offset = 0;
  bool moving = false;
  bool moved = false;  // since the gesture started
  bool settled = false;
};

enum class MomentumOutcome : std::uint8_t { settled = 0, moving = 1, not_this = 2 };

namespace scroll {

// Critically damped spring back into the range.
inline constexpr double kSpringOmega = 14.0;
// Glide decay per second.
inline constexpr double kGlideDecay = 2.002;

// `state` is the container's axis, null when it has no scroll state.
MomentumOutcome gesture_momentum_step(window_state::GestureState& gesture, commit::NodeId container, window_state::GestureAxis axis,
                                      AxisScroll* state, double max_offset, float dt);

}  // namespace scroll
}  // namespace kelp::input
