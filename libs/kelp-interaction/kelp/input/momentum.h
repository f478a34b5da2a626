#pragma once
// Momentum of a direct scroll gesture: once the finger lifts, the gesture's scroll
// container glides on and, pulled beyond its range, springs back. While the finger is
// down the container does not move by itself and counts as moving. The scroll step
// calls it once per frame for each axis of each container.

#include <cstdint>

#include "kelp/commit/flat_list.h"
#include "kelp/commit/scroll_requests.h"
#include "kelp/window_state/touch_state.h"

namespace kelp::input {

enum class MomentumOutcome : std::uint8_t { settled = 0, moving = 1, not_this = 2 };

namespace scroll {

// Critically damped spring back into the range.
inline constexpr double kSpringOmega = 14.0;
// Glide decay per second.
inline constexpr double kGlideDecay = 2.002;

// One step of `dt` seconds of the gesture `gesture` on `container`'s `axis`:
// `not_this` when the gesture is not on that container and axis or the container has
// no scroll state (`state` null); else `moving` while it moves, and `settled` while the
// finger holds it or once it has come to rest inside its range, which ends the gesture.
// The axis's range end becomes max(`max_offset`, 0).
MomentumOutcome gesture_momentum_step(window_state::FlingState& gesture, commit::NodeId container,
                                      window_state::TouchAxis axis, commit::scroll_requests::ContainerScroll* state,
                                      double max_offset, float dt);

}  // namespace scroll
}  // namespace kelp::input
