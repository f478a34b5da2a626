#pragma once
// Wake deadlines and the input timers that fall due with the clock.

#include <span>
#include <vector>

#include "kelp/runtime/tx_requests.h"

namespace kelp::runtime {

class Runtime;

// Inserts base + each duration at its place by total order, unless present.
void insert_wake_deadlines(std::vector<double>& deadlines, std::span<const WakeAfter> durations, double base);
// Records what the frame does with `poll_skip`, then drops every deadline at
// or before the clock.
void take_due_deadlines(Runtime& rt);
// Delivers the delayed hovers and the held press that are due.
void fire_timers(Runtime& rt);

}  // namespace kelp::runtime
