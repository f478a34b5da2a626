/*
 * Turns a desktop position in device pixels into points counted from a display's corner:
 * primary_corner picks the corner, in_points subtracts it and scales.
 */
#include "kelp/windows/screen_origin.h"

#include <algorithm>

namespace kelp::windows::screen_origin {

platform::PhysicalPosition primary_corner(std::span<const platform::Display> displays) {
  const auto primary = std::ranges::find_if(displays, [](const platform::Display& d) { return d.primary; });
  if (primary != displays.end()) return primary->position;
  if (!displays.empty()) return displays.front().position;
  return {};
}

el::Point in_points(platform::PhysicalPosition at, platform::PhysicalPosition corner, float scale) {
  // With corner y 1080 and scale 2, y 1280 gives 200 / 2 = 100; places left of or above the corner
  // come out negative.
  return {.x = static_cast<float>(at.x - corner.x) / scale, .y = static_cast<float>(at.y - corner.y) / scale};
}

}  // namespace kelp::windows::screen_origin
