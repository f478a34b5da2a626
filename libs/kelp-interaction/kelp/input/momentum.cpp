#include "kelp/input/momentum.h"

#include <algorithm>
#include <cmath>

namespace kelp::input::scroll {
namespace {

struct Motion {
  double x = 0;
  double v = 0;
};

// Beyond the range: a critically damped spring toward the nearest end,
// snapped once it is close and slow.
Motion spring_back(Motion m, double end, double dt) {
  const double a = m.x - end;
  const double g = kSpringOmega * a + m.v;
  const double f = std::exp(-kSpringOmega * dt);
  Motion out{.x = (a + g * dt) * f + end, .v = (m.v - kSpringOmega * g * dt) * f};
  if (std::fabs(out.x - end) < 0.1 && std::fabs(out.v) < 1.0) out = {.x = end, .v = 0};
  return out;
}

// Inside the range: exponential decay of the speed; the distance left to
// travel at speed v is v / k.
Motion glide(Motion m, double dt) {
  const double f = std::exp(-kGlideDecay * dt);
  return {.x = m.x + (1.0 - f) * m.v / kGlideDecay, .v = f * m.v};
}

}  // namespace

MomentumOutcome gesture_momentum_step(window_state::GestureState& gesture, commit::NodeId container, window_state::GestureAxis axis,
                                      AxisScroll* state, double max_offset, float dt) {
  if (gesture.axis != axis || axis == window_state::GestureAxis::none || gesture.container != container || state == nullptr)
    return MomentumOutcome::not_this;
  state->max_offset = std::max(max_offset, 0.0);
  if (gesture.held) {
    state->moving = state->moved = true;
    return MomentumOutcome::settled;
  }
  state->moving = std::fabs(state->velocity) > 1.0f;
  state->moved = state->moved || state->moving;
  state->settled = false;
  const Motion now{.x = state->offset, .v = state->velocity};
  const double end = std::clamp(now.x, 0.0, state->max_offset);
  const Motion next = now.x != end ? spring_back(now, end, dt) : glide(now, dt);
  state->offset = next.x;
  state->velocity = static_cast<float>(next.v);
  if (std::fabs(state->velocity) > 1.0f) return MomentumOutcome::moving;
  if (next.x >= 0.0 && next.x <= state->max_offset) {
    gesture.axis = window_state::GestureAxis::none;
    return MomentumOutcome::settled;
  }
  return MomentumOutcome::moving;
}

}  // namespace kelp::input::scroll
