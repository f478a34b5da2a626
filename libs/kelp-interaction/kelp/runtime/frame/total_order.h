#pragma once
// Clock times are kept and compared in the IEEE total order, so a NaN from a
// broken duration sorts to one end instead of breaking the sorted lists.

#include <bit>
#include <cstdint>

namespace kelp::runtime {

inline std::int64_t total_order_key(double d) {
  const auto i = std::bit_cast<std::int64_t>(d);
  return i ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(i >> 63) >> 1);
}

inline bool total_less(double a, double b) { return total_order_key(a) < total_order_key(b); }

// The larger of the two by total order.
inline double total_max(double a, double b) { return total_less(a, b) ? b : a; }

}  // namespace kelp::runtime
