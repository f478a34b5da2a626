#include "main/journeys/testing/pill_sight.h"

#include <algorithm>

namespace talvo::journeys::testing {
namespace {

// Whether a pixel is of the capsule's fill: between the gradient's ends.
bool capsule_fill(const Colour& c) {
  const Colour top = from_hex(kCapsuleTop), bottom = from_hex(kCapsuleBottom);
  const auto between = [](int v, int a, int b) { return v >= std::min(a, b) - 3 && v <= std::max(a, b) + 3; };
  return between(c.r, top.r, bottom.r) && between(c.g, top.g, bottom.g) && between(c.b, top.b, bottom.b);
}

}  // namespace

std::optional<PillLook> find_pill(const Shot& shot) {
  // The capsule is the lowest run of rows holding its fill: the message
  // bubbles above it (of a like dark fill) stand 8 points apart.
  const auto filled = [&](int y) {
    int n = 0;
    for (int x = shot.area.x; x < shot.area.x + shot.area.width; ++x) n += capsule_fill(shot.at(x, y)) ? 1 : 0;
    return n;
  };
  int bottom = shot.area.y + shot.area.height - 1;
  while (bottom >= shot.area.y && filled(bottom) < 3) --bottom;
  if (bottom < shot.area.y) return std::nullopt;
  int top = bottom;
  while (top > shot.area.y && filled(top - 1) >= 3) --top;
  int left = shot.area.x + shot.area.width, right = -1, fill = 0;
  for (int y = top; y <= bottom; ++y) {
    for (int x = shot.area.x; x < shot.area.x + shot.area.width; ++x) {
      if (!capsule_fill(shot.at(x, y))) continue;
      ++fill;
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  // A capsule at rest is 15 points across; a few stray pixels are not one.
  if (fill < 60) return std::nullopt;
  PillLook look{.capsule = {.x = left, .y = top, .width = right - left + 1, .height = bottom - top + 1}};
  look.busy_pixels = shot.count_near(from_hex(kBusyAccent), 24, look.capsule);
  look.copied_pixels = shot.count_near(from_hex(kCopiedAccent), 24, look.capsule);
  look.failed_pixels = shot.count_near(from_hex(kFailedAccent), 24, look.capsule);
  look.dot_pixels = shot.count_near(from_hex(kRestingDot), 24, look.capsule);
  return look;
}

}  // namespace talvo::journeys::testing
