#include "kelp/input/momentum.h"

#include <algorithm>
#include <cmath>

namespace kelp::input::scroll {
namespace {

using commit::scroll_requests::AxisScroll;
using window_state::TouchAxis;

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

MomentumOutcome gesture_momentum_step(window_state::FlingState& gesture, commit::NodeId container, TouchAxis axis,
                                      commit::scroll_requests::ContainerScroll* state, double max_offset, float dt) {
  if (gesture.axis != axis || axis == TouchAxis::None || gesture.node != container || state == nullptr)
    return MomentumOutcome::not_this;
  AxisScroll& a = axis == TouchAxis::Horizontal ? state->x : state->y;
  a.max = max_offset > 0.0 ? max_offset : 0.0;  // a NaN range is none
  if (gesture.hold) {
    state->moving = state->moved = true;
    return MomentumOutcome::settled;
  }
  const double v = a.velocity.value_or(0.0f);
  state->moving = std::fabs(v) > 1.0;
  state->moved = state->moved || state->moving;
  state->moved_by_request = false;
  const Motion now{.x = a.offset, .v = v};
  const double end = std::clamp(now.x, 0.0, a.max);
  const Motion next = now.x != end ? spring_back(now, end, dt) : glide(now, dt);
  a.offset = next.x;
  a.velocity = static_cast<float>(next.v);
  if (std::fabs(next.v) > 1.0) return MomentumOutcome::moving;
  if (next.x >= 0.0 && next.x <= a.max) {
    gesture.axis = TouchAxis::None;
    a.velocity.reset();  // at rest: no momentum left to play out
    return MomentumOutcome::settled;
  }
  return MomentumOutcome::moving;
}

}  // namespace kelp::input::scroll
