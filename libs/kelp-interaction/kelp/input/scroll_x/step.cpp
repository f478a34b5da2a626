#include "kelp/input/scroll_x/step.h"

#include <algorithm>
#include <cmath>

#include "kelp/input/momentum.h"
#include "kelp_motion/spring.h"

namespace kelp::input::scroll_x {
namespace {

using commit::scroll_requests::AxisScroll;

// Settled once it is this close to the target and this slow.
constexpr float kRestOffset = 0.1f;
constexpr float kRestSpeed = 4.0f;
// Momentum below this speed (points per second) is over.
constexpr float kLeastSpeed = 1.0f;

}  // namespace

bool settle(AxisScroll& axis, double target, runtime::SpringSpec spring, float dt) {
  const float from = static_cast<float>(axis.offset - target);
  const kelp_motion::spring::State next =
      kelp_motion::spring::solve(spring.duration, spring.bounce, from, axis.velocity.value_or(0.0f), 0.0f, dt);
  if (std::fabs(next.value) < kRestOffset && std::fabs(next.velocity) < kRestSpeed) {
    axis.offset = target;
    axis.target.reset();
    axis.velocity.reset();
    return true;
  }
  axis.offset = target + static_cast<double>(next.value);
  axis.velocity = next.velocity;
  return false;
}

// The distance left to glide at speed v is v / k; each frame covers the part
// of it that the decay e = exp(-k dt) takes away.
bool glide(AxisScroll& axis, float dt) {
  const float v = axis.velocity.value_or(0.0f);
  if (!(std::fabs(v) > kLeastSpeed)) {
    axis.velocity.reset();
    return false;
  }
  const auto k = static_cast<float>(scroll::kGlideDecay);
  const float e = std::exp(-k * dt);
  axis.offset += static_cast<double>((1.0f - e) * v / k);
  // It stops at the end it heads for; a zero step leaves a glide that sets off from
  // the other end (a fling down from the top) on its way.
  if ((v > 0.0f && axis.offset >= axis.max) || (v < 0.0f && axis.offset <= 0.0)) {
    axis.velocity.reset();
  } else {
    axis.velocity = v * e;
  }
  return true;
}

void advance(AxisScroll& axis, const std::optional<runtime::SpringSpec>& spring, float dt) {
  if (!(axis.max > 0.0)) axis.max = 0.0;  // a NaN range is none
  if (axis.target) {
    settle(axis, std::min(*axis.target, axis.max), spring.value_or(kSettleSpring), dt);
  } else {
    glide(axis, dt);
  }
  axis.offset = std::clamp(axis.offset, 0.0, axis.max);
}

bool moving(const AxisScroll& axis) { return axis.target.has_value() || axis.velocity.has_value(); }

}  // namespace kelp::input::scroll_x
