#pragma once
// Row edges and row searches over one read of a list's offsets. Every search
// compares the single-precision values exactly, so results do not depend on
// how the caller reached an offset.

#include <cmath>
#include <cstddef>

#include "kelp/runtime/virtual/list.h"

namespace kelp::runtime::virtual_list::detail {

class Geometry {
 public:
  Geometry(const VirtualList& list, const OffsetCell::Read& offsets) : list_(list), offsets_(offsets) {}

  std::size_t n() const { return list_.row_keys.size(); }
  float offset(std::size_t i) const { return offsets_[i]; }

  // The last row has no gap after it.
  float top(std::size_t i) const { return i == n() && n() > 0 ? offsets_[i] - list_.gap : offsets_[i]; }
  float bottom(std::size_t i) const { return i > 0 ? offsets_[i] - list_.gap : 0.0f; }
  float max_offset() const {
    return std::fmax(0.0f, list_.padding_start + top(n()) + list_.padding_end - list_.viewport_extent);
  }

  // Index of the first row that ends after t (n when none does).
  std::size_t first_row_at(float t) const {
    return partition([&](std::size_t i) { return list_.padding_start + offsets_[i + 1] - list_.gap <= t; });
  }
  // Number of rows whose top edge lies before `limit`.
  std::size_t rows_before(float limit) const {
    return partition([&](std::size_t i) { return list_.padding_start + offsets_[i] < limit; });
  }

 private:
  // The number of leading rows for which `pred` holds.
  template <class Pred>
  std::size_t partition(Pred pred) const {
    std::size_t lo = 0;
    std::size_t hi = n();
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      if (pred(mid)) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    return lo;
  }

  const VirtualList& list_;
  const OffsetCell::Read& offsets_;
};

}  // namespace kelp::runtime::virtual_list::detail
