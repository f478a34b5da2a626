#pragma once
// Wake deadlines and the input timers that fall due with the clock.

#include "kelp/runtime/frame/wake_deadlines.h"

namespace kelp::runtime {

class Runtime;

// Records what the frame does with `poll_skip`, then drops every deadline at
// or before the clock.
void take_due_deadlines(Runtime& rt);
// Delivers the delayed hovers and the held press that are due.
void fire_timers(Runtime& rt);

}  // namespace kelp::runtime
