#pragma once
// Sizes and positions the windowing layer trades in: physical (device) pixels
// as the platform counts them, and logical points that the scale factor turns
// into pixels.

#include <cstdint>
#include <variant>

namespace kelp::platform {

struct PhysicalSize {
  std::uint32_t width = 0, height = 0;
  bool operator==(const PhysicalSize&) const = default;
};

struct LogicalSize {
  double width = 0, height = 0;
  bool operator==(const LogicalSize&) const = default;
};

// A size asked of the platform, in either unit.
using Size = std::variant<LogicalSize, PhysicalSize>;

struct PhysicalPosition {
  std::int32_t x = 0, y = 0;
  bool operator==(const PhysicalPosition&) const = default;
};

// A pointer position in physical pixels, relative to the window's inner area.
struct PointerPosition {
  double x = 0, y = 0;
  bool operator==(const PointerPosition&) const = default;
};

// `size` in physical pixels at `scale` (points are rounded to the nearest pixel).
PhysicalSize to_physical(const Size& size, double scale);

}  // namespace kelp::platform
