#pragma once
// The settle gap of a container that sticks to its end. While
// the container is pinned, a move of its drawn bottom edge opens a gap that keeps the
// content where it was drawn (less what the container's top moved down); what the
// content stack grows this frame fills it. The gap waits 0.12 s after the stack last
// grew, then a chase follower with the stack's settings closes it in fixed 1/240 s
// steps. Paint draws the content at the offset plus the gap.

#include "kelp/commit/scroll_requests.h"
#include "kelp/runtime/motion/follow_step.h"

namespace kelp::input::scroll_y {

// How long after the last growth the follower starts to close the gap.
inline constexpr double kGapWait = 0.12;
// A gap at most this big is none.
inline constexpr float kGapRest = 1.0f / 128.0f;

// What one update reads of the container, its content stack and the frame.
struct GapFrame {
  bool pinned = false;
  // The content child is a following stack with the gap switched on, the container is
  // live and motion is not reduced; otherwise the gap is reset to zero.
  bool applies = false;
  float growth = 0;      // what the stack's rows grew this frame
  bool growing = false;  // some row of the stack still grows
  float top = 0;         // the container's drawn top, window points
  float bottom = 0;      // its drawn bottom
  // The content's end (the child's drawn top plus its laid-out height) when the
  // container's laid-out bottom lies more than 0.5 below it; none otherwise.
  std::optional<float> short_content_end;
  bool end_visible = true;  // the last paint showed the content's end
  double clock = 0;         // seconds
  float elapsed = 0;        // time since the last paint, seconds
  runtime::scroll::FollowerSettings settings;
  float duration = 1;  // the stack spec's duration factor
  float bounce = 0;
};

// One update of `gap`; true while the gap moved or is open.
bool update_gap(commit::scroll_requests::SettleGap& gap, const GapFrame& f);

// Resets the gap and its follower to nothing.
void reset_gap(commit::scroll_requests::SettleGap& gap);

}  // namespace kelp::input::scroll_y
