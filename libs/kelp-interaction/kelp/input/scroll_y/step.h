#pragma once
// One frame of a scroll container's vertical motion: a container pinned to its end
// stays there, a settle spring carries it to its target (the range's end when it has
// none), and a fling's velocity glides and decays until it is slow or reaches an end.
// A container that sticks to its end pins itself once it comes to rest there. Over a
// stack that follows its rows, a container left below the stack's laid-out bottom
// while the stack collapses settles back to it, unless something holds it.

#include <optional>

#include "kelp/commit/scroll_requests.h"

namespace kelp::input::scroll_y {

// The container's content child is a stack that follows its rows.
struct StackFollow {
  bool following = false;  // the stack still animates, or has rows due to leave
  // max(lowest laid-out bottom of the container's live direct children - the
  // container's laid-out bottom, 0).
  double stack_bottom = 0;
  // A request or reveal names the container, or motion is reduced: no collapse settle.
  bool hold = false;
  double range = 0;  // the vertical range end before clamping
};

struct VerticalStep {
  bool sticks = false;  // the container sticks to its end
  float dt = 0;         // seconds; 0 re-evaluates without moving time
  // A keep-in-place request names the container while its content stack grows: the
  // request, not the pin, decides where it stands.
  bool hold_pin = false;
  // The frame's first step: a container counts as moving in this frame when something
  // moved it since the last frame's steps, or it moves fast; the frame's later steps
  // only add to the mark. A move keeps its container from anchoring in the frame that
  // draws it, and the mark says so until the next frame judges again.
  bool fresh = false;
  std::optional<StackFollow> stack;
};

// Advances `s` vertically; its range end `s.y.max` is already set. True while the
// container still moves by itself.
bool advance(commit::scroll_requests::ContainerScroll& s, VerticalStep step);

// A settle spring or momentum still moves the container vertically.
bool moving(const commit::scroll_requests::ContainerScroll& s);

}  // namespace kelp::input::scroll_y
