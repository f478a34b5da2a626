#pragma once
// Small value types shared by every layout algorithm.

#include <cmath>
#include <cstdint>
#include <optional>

namespace box_layout {

template <class T>
struct Size {
  T width{};
  T height{};
  bool operator==(const Size&) const = default;
};

template <class T>
struct Point {
  T x{};
  T y{};
  bool operator==(const Point&) const = default;
};

// Four sides, in the order left, right, top, bottom.
template <class T>
struct Rect {
  T left{};
  T right{};
  T top{};
  T bottom{};
  bool operator==(const Rect&) const = default;
};

inline Size<float> sum_axes(const Rect<float>& r) { return {r.left + r.right, r.top + r.bottom}; }

// The space a node may occupy on one axis: a definite amount, or the min-content or
// max-content sizing constraint.
struct AvailableSpace {
  enum class Kind : std::uint8_t { Definite, MinContent, MaxContent };
  Kind kind = Kind::MaxContent;
  float value = 0;

  static AvailableSpace definite(float v) {
    // A non-finite amount cannot constrain anything; it is sized as max-content.
    if (!std::isfinite(v)) return max_content();
    return {Kind::Definite, v};
  }
  static AvailableSpace min_content() { return {Kind::MinContent, 0}; }
  static AvailableSpace max_content() { return {Kind::MaxContent, 0}; }
  bool is_definite() const { return kind == Kind::Definite; }
  std::optional<float> as_definite() const {
    return is_definite() ? std::optional<float>(value) : std::nullopt;
  }
  // The definite amount reduced by `by`; the constraints stay as they are.
  AvailableSpace minus(float by) const { return is_definite() ? definite(value - by) : *this; }
  bool operator==(const AvailableSpace&) const = default;
};

inline std::optional<float> opt_sub(std::optional<float> a, float b) {
  return a ? std::optional<float>(*a - b) : std::nullopt;
}
inline std::optional<float> opt_add(std::optional<float> a, float b) {
  return a ? std::optional<float>(*a + b) : std::nullopt;
}

// CSS clamping: the minimum wins over the maximum.
inline float clamp_size(float v, std::optional<float> min, std::optional<float> max) {
  if (max && v > *max) v = *max;
  if (min && v < *min) v = *min;
  return v;
}
inline std::optional<float> clamp_opt(std::optional<float> v, std::optional<float> min,
                                      std::optional<float> max) {
  return v ? std::optional<float>(clamp_size(*v, min, max)) : std::nullopt;
}

}  // namespace box_layout
