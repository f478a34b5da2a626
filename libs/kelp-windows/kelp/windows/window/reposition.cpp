#include "kelp/windows/window/reposition.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/saturating.h"

namespace kelp::windows {
namespace {

// Per axis: the position, its size before and after, the display's edge and extent.
float axis(float p, float old_size, float new_size, float d_pos, float d_size, bool centre, float share) {
  const float d_end = d_pos + d_size;
  if (centre) {
    const float target = d_pos + std::floor((d_size - new_size) * share);
    return std::max(std::min(target, d_end - new_size), d_pos);
  }
  return std::max(std::min(p, std::max(p + old_size, d_end) - new_size), std::min(p, d_pos));
}

// Half away from zero, held to the 32-bit range; NaN gives 0.
std::int32_t whole(float v) { return base::saturate_cast<std::int32_t>(std::round(v)); }

}  // namespace

std::optional<platform::PhysicalPosition> reposition(const ResizeGeometry& g) {
  const float x = axis(g.position.x, g.size.x, g.new_size.x, g.display_position.x, g.display_size.x, g.centre, 0.5f);
  const float y = axis(g.position.y, g.size.y, g.new_size.y, g.display_position.y, g.display_size.y, g.centre, 0.25f);
  if (x == g.position.x && y == g.position.y) return std::nullopt;
  return platform::PhysicalPosition{.x = whole(x), .y = whole(y)};
}

}  // namespace kelp::windows
