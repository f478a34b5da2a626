/*
 * Turns a requested size into device pixels: a physical size passes through as it is, a logical
 * one is scaled, rounded and clamped per axis.
 */
#include "kelp/platform/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelp::platform {
namespace {

std::uint32_t pixels(double points, double scale) {
  const double v = std::round(points * scale);
  // Negated so that NaN gives 0 too, instead of reaching the cast.
  if (!(v > 0)) return 0;
  return static_cast<std::uint32_t>(std::min(v, static_cast<double>(std::numeric_limits<std::uint32_t>::max())));
}

}  // namespace

PhysicalSize to_physical(const Size& size, double scale) {
  if (const auto* physical = std::get_if<PhysicalSize>(&size)) return *physical;
  const auto& logical = std::get<LogicalSize>(size);
  return PhysicalSize{.width = pixels(logical.width, scale), .height = pixels(logical.height, scale)};
}

}  // namespace kelp::platform
