#pragma once
// Walks over the segments of a large layout read or write a record of each (its reference
// count, its lines' sizes), and the records stand apart in memory: each walk asks for the
// records a few segments on while it works on one, so their cache misses overlap.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "base/prefetch.h"
#include "base/rc.h"

namespace kelp::text {

// How many segments on a walk asks for: enough to cover a miss at a few instructions a segment.
inline constexpr std::size_t prefetch_ahead = 16;

// The reference counts of a record, to be written: they stand just before its value in the
// node (a prefetch of another line would cost the fetch only).
template <class T>
void prefetch_count(const base::Rc<T>& rc) {
  if (const T* value = rc.get()) {
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(value) - sizeof(std::uint64_t)),
                       1);
  }
}

// The first cache line's worth of a record's value, to be read.
template <class T>
void prefetch_value(const base::Rc<T>& rc) {
  if (const T* value = rc.get()) base::prefetch_span(value, std::min<std::size_t>(sizeof(T), 64));
}

}  // namespace kelp::text
