/*
 * Sorts interaction totals into a histogram whose buckets widen by 15% and adds them to per-key
 * entries.
 */
#include "kelp/windows/interaction_rollup.h"

#include <algorithm>
#include <limits>

namespace kelp::windows::rollup {

std::size_t bucket_of(double total_ms) {
  double upper = 0.1;
  double width = 0.1;
  for (std::size_t b = 0; b + 1 < bucket_count; ++b) {
    if (total_ms <= upper) return b;
    width *= 1.15;
    upper += width;
  }
  return bucket_count - 1;
}

double upper_bound(std::size_t b) {
  if (b + 1 >= bucket_count) return std::numeric_limits<double>::infinity();
  double upper = 0.1;
  double width = 0.1;
  // Repeats the additions of `bucket_of` in the same order, so both agree on each edge to the last
  // bit; change them together.
  for (std::size_t i = 0; i < b; ++i) {
    width *= 1.15;
    upper += width;
  }
  return upper;
}

void add(Table& table, const Key& key, bool slow, bool scheduler_wait, double total_ms) {
  // A key seen for the first time starts from a zeroed entry.
  Entry& e = table[key];
  ++e.count;
  if (slow) ++e.slow;
  if (scheduler_wait) ++e.scheduler_wait;
  e.max_ms = std::max(e.max_ms, total_ms);
  ++e.histogram[bucket_of(total_ms)];
}

}  // namespace kelp::windows::rollup
