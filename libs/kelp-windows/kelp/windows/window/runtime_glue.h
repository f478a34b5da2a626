#pragma once
// What the window host asks of its runtime beyond the frame itself: the size
// and scale, pending work, the times its pacing reads, and window focus.

#include <optional>

#include "kelp/windows/pacing.h"

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::windows::glue {

// Stores the size (points) and scale; a scale change drops the layout and memo
// caches and the texts in flight. A window whose height follows its content
// takes a new height alone without a new layout. True when something changed
// (the runtime then builds a new frame).
bool resize(runtime::Runtime& rt, float width, float height, float scale);

// A size the user (or the window manager) gave the window, not one the host
// asked for: as `resize`, but a height change of more than half a point drops
// the scroll anchoring taken from the last paint, unless a size the host asks
// for is still to come (`host_resize_pending`).
bool resize_by_user(runtime::Runtime& rt, float width, float height, float scale, bool host_resize_pending);

// A repaint, a commit, queued events, pending effects or a drag end wait.
bool pending_work(const runtime::Runtime& rt);

// The times the deadlines read. The timer reference is the frame time at
// which the host held the frame callback back (it ran without a frame).
pacing::RuntimeTimes times(const runtime::Runtime& rt);

// Tells the runtime that the window gained or lost the keyboard focus.
void set_window_focus(runtime::Runtime& rt, bool focused);

}  // namespace kelp::windows::glue
