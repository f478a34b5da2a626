#pragma once
// Integer sums and differences that stop at the type's ends instead of
// wrapping: for coordinates a caller may send from anywhere in the range.

#include <concepts>
#include <limits>

namespace base {

template <std::signed_integral T>
constexpr T add_saturated(T a, T b) {
  T sum{};
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

template <std::signed_integral T>
constexpr T sub_saturated(T a, T b) {
  T difference{};
  if (!__builtin_sub_overflow(a, b, &difference)) return difference;
  return b < 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

}  // namespace base
