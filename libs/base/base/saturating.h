#pragma once
// Integer sums, differences and conversions from floating point that stop at
// the type's ends instead of wrapping or being undefined: for coordinates a
// caller may send from anywhere in the range.

#include <cmath>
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

// `v` toward zero, held to the range of I; NaN gives 0.
template <std::integral I, std::floating_point F>
constexpr I saturate_cast(F v) {
  if (std::isnan(v)) return 0;
  if (v <= static_cast<F>(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
  if (v >= static_cast<F>(std::numeric_limits<I>::max())) return std::numeric_limits<I>::max();
  return static_cast<I>(v);
}

}  // namespace base
