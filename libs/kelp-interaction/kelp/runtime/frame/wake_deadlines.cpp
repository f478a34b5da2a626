/*
 * Adds each duration to a base time and inserts the sum into a list that must already be sorted by
 * total order.
 */
#include "kelp/runtime/frame/wake_deadlines.h"

#include <algorithm>

#include "kelp/runtime/frame/total_order.h"

namespace kelp::runtime {

void insert_wake_deadlines(std::vector<double>& deadlines, std::span<const WakeAfter> durations, double base) {
  for (const WakeAfter& w : durations) {
    const double at = base + static_cast<double>(w.seconds) + static_cast<double>(w.nanos) / 1e9;
    // From base 10, 1 s and 500000000 ns give 11.5. Comparing keys also finds a repeated NaN,
    // which == would miss.
    const auto pos = std::lower_bound(deadlines.begin(), deadlines.end(), at, total_less);
    if (pos != deadlines.end() && total_order_key(*pos) == total_order_key(at)) continue;
    deadlines.insert(pos, at);
  }
}

}  // namespace kelp::runtime
