#include "kelp/input/scroll_y/step.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "kelp/input/scroll_x/step.h"

namespace kelp::input::scroll_y {
namespace {

using commit::scroll_requests::ContainerScroll;

// Above this speed (points per second) a container counts as moving.
constexpr float kStillSpeed = 1.0f;
// Within this distance of the end a container that sticks to it pins itself.
constexpr double kPinReach = 0.5;

bool fast(const std::optional<float>& velocity) { return std::fabs(velocity.value_or(0.0f)) > kStillSpeed; }

void note_motion(ContainerScroll& s, bool fresh) {
  s.moving = (s.moving && !fresh) || s.moved_by_request || fast(s.y.velocity) || fast(s.x.velocity);
  s.moved = s.moved || s.moving;
  s.moved_by_request = false;
}

void stop(ContainerScroll& s) {
  s.y.velocity.reset();
  s.y.target.reset();
  s.animating = false;
}

// The spring rests on its target, or on the range's end when it has none.
bool settle_vertically(ContainerScroll& s, float dt) {
  const double target = s.y.target ? std::min(*s.y.target, s.y.max) : s.y.max;
  if (s.y.offset >= s.y.max && target >= s.y.max) {
    s.y.offset = s.y.max;
    stop(s);
    return false;
  }
  if (!scroll_x::settle(s.y, target, s.spring.value_or(scroll_x::kSettleSpring), dt)) return true;
  stop(s);
  return false;
}

// Over a stack that still follows its rows below the end, the pin waits for the end itself.
constexpr double kPinReachFollowing = 0.001;
// A collapse settle starts only when the container is further than this below the stack.
constexpr double kCollapseReach = 0.5;

bool settling(const ContainerScroll& s) { return s.y.target.has_value() || s.animating; }

// Pinning only ever sets the pin; input that leaves the end clears it.
void pin_at_rest(ContainerScroll& s) {
  const double reach = s.following && s.stack_bottom < s.y.max - kPinReach ? kPinReachFollowing : kPinReach;
  if (s.y.offset >= s.y.max - reach && !fast(s.y.velocity)) s.pinned = true;
}

// Before the physics: a collapsing stack carries the container back to its bottom on
// the default settle spring, unless a request, a reveal, reduced motion or the user
// holds it; the target follows the stack while it collapses.
void follow_stack(ContainerScroll& s, const StackFollow& f) {
  s.following = f.following;
  s.stack_bottom = f.stack_bottom;
  if (!settling(s)) s.collapse_settle = false;
  // Momentum, not the settle spring's own speed, tells that the user moved it.
  const bool flung = !settling(s) && fast(s.y.velocity);
  s.collapse_interrupted = f.following && (s.collapse_interrupted || s.moved_by_request || flung);
  const bool hold = f.hold || s.collapse_interrupted;
  if (s.collapse_settle) {
    if (hold || f.stack_bottom >= s.y.offset) {
      stop(s);
      s.collapse_settle = false;
    } else {
      s.y.target = f.stack_bottom;
    }
    return;
  }
  if (hold || !f.following || settling(s) || s.pinned || s.y.offset > f.range ||
      !(s.y.offset - f.stack_bottom > kCollapseReach)) {
    return;
  }
  s.y.velocity = 0.0f;
  s.y.target = f.stack_bottom;
  s.spring.reset();
  s.collapse_settle = true;
}

}  // namespace

bool advance(ContainerScroll& s, VerticalStep step) {
  if (step.stack) {
    follow_stack(s, *step.stack);
  } else {
    s.following = false;
    s.stack_bottom = 0;
  }
  note_motion(s, step.fresh);
  // An end request springs the container to its end, where it pins itself at rest.
  if (std::exchange(s.end_requested, false) && step.sticks && !s.pinned) {
    s.y.target.reset();
    s.y.velocity.reset();
    s.animating = true;
  }
  bool moves = false;
  if (s.pinned && step.sticks) {
    // While the stack follows its rows, a container at or above the stack's bottom
    // stays there instead of jumping to the end.
    const bool below = s.following && s.y.offset <= s.stack_bottom + 1e-6;
    s.y.offset = below ? std::min(s.y.max, s.stack_bottom) : s.y.max;
    stop(s);
  } else if (s.y.target || s.animating) {
    moves = settle_vertically(s, step.dt);
  } else {
    moves = scroll_x::glide(s.y, step.dt);
  }
  s.y.offset = std::clamp(s.y.offset, 0.0, s.y.max);
  if (step.sticks && !step.hold_pin) pin_at_rest(s);
  return moves;
}

bool moving(const ContainerScroll& s) { return s.y.target.has_value() || s.y.velocity.has_value() || s.animating; }

}  // namespace kelp::input::scroll_y
