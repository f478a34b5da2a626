#pragma once
// Asks the cache for memory a walk will read soon, so that the misses of records lying
// apart overlap the work on the records between. Always inlined: the compiler takes a
// function that only prefetches for one without effects and drops its calls.

#include <cstddef>

namespace base {

// Every cache line of the `size` bytes at `at` (at least one byte).
[[gnu::always_inline]] inline void prefetch_span(const void* at, std::size_t size) {
  const auto* bytes = static_cast<const char*>(at);
  for (std::size_t offset = 0; offset < size; offset += 64) __builtin_prefetch(bytes + offset);
  __builtin_prefetch(bytes + size - 1);
}

}  // namespace base
