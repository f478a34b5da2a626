#pragma once
// The stretches of the old list that no carried run vouches for. A pass over the old
// list whose answer a run proves for its own nodes reads only these.

#include <cstddef>
#include <span>

#include "kelp/commit/memo_types.h"

namespace kelp::commit::apply {

// Calls `visit(begin, end)` for each stretch of old indices [0, size) outside the runs
// that `vouches(run)` accepts, in ascending order, and stops at the first visit that
// answers false (then so does this). A run is passed over, as if it vouched for
// nothing, when it starts before the end of the last run taken or reaches past `size`.
template <typename Vouches, typename Visit>
bool for_each_gap(std::span<const SpliceRun> runs, std::size_t size, Vouches vouches, Visit visit) {
  std::size_t from = 0;
  for (const SpliceRun& r : runs) {
    const std::size_t start = r.old_start;
    const std::size_t end = start + r.count;
    if (r.count == 0 || start < from || end > size || !vouches(r)) continue;
    if (!visit(from, start)) return false;
    from = end;
  }
  return visit(from, size);
}

}  // namespace kelp::commit::apply
