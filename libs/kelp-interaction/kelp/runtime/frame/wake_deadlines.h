#pragma once
// The window's wake deadlines kept sorted: a new one goes in at its place
// unless the same instant is already there.

#include <span>
#include <vector>

#include "kelp/runtime/tx_requests.h"

namespace kelp::runtime {

// Inserts base + each duration at its place by total order, unless present.
void insert_wake_deadlines(std::vector<double>& deadlines, std::span<const WakeAfter> durations, double base);

}  // namespace kelp::runtime
