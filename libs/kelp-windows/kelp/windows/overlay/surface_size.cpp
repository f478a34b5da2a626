/*
 * Converts an overlay's size in points to whole pixels and decides which incoming scales and sizes
 * count. Both pixel sizes go through one helper and differ only in the least side allowed, 0 or 1.
 */
#include "kelp/windows/overlay/surface_size.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelp::windows::overlay {
namespace {

std::uint32_t pixels(float points, float scale, double least) {
  const double v = std::round(static_cast<double>(points) * static_cast<double>(scale));
  // Infinity times a zero scale gives NaN, which std::clamp would pass on, and converting NaN to
  // an integer is undefined.
  if (std::isnan(v)) return static_cast<std::uint32_t>(least);
  return static_cast<std::uint32_t>(std::clamp(v, least, double{std::numeric_limits<std::uint32_t>::max()}));
}

}  // namespace

PhysicalSize configured_size(Size points, float scale) {
  return {.width = pixels(points.width, scale, 0), .height = pixels(points.height, scale, 0)};
}

PhysicalSize resized_size(Size points, float scale) {
  return {.width = pixels(points.width, scale, 1), .height = pixels(points.height, scale, 1)};
}

// The bound is absolute: neighbouring floats just above 0.5 lie about 6e-8 apart and don't count,
// while those just above 2 lie about 2.4e-7 apart and do. A NaN on either side gives false.
bool scale_changed(float stored, float next) {
  return std::fabs(next - stored) >= std::numeric_limits<float>::epsilon();
}

Size configured_points(Size current, std::uint32_t width, std::uint32_t height) {
  return {.width = width == 0 ? current.width : static_cast<float>(width),
          .height = height == 0 ? current.height : static_cast<float>(height)};
}

}  // namespace kelp::windows::overlay
