#pragma once
// The budget of the text system's raster cache, kept once per frame: while
// its images take no more than the budget nothing is evicted; past it, the
// entries not used since the last sweep go and the byte count is made exact.
// Either way the next period's usage marking starts afresh.

#include <cstdint>

namespace kelp::text {
struct ColorIconCache;
}  // namespace kelp::text

namespace kelp::text::raster_cache {

inline constexpr std::uint64_t kBudget = 4194304;  // 4 MiB

void sweep(ColorIconCache& cache);

}  // namespace kelp::text::raster_cache
