#pragma once
// Where a window goes when the host changes its size: a growing window is
// pushed back onto its display (never further than it already reached), and
// a centred request puts it in the middle of the display's width, a quarter
// of the free height from the top. Device pixels throughout.

#include <optional>

#include "kelp/platform/geometry.h"

namespace kelp::windows {

struct PixelPair {
  float x = 0, y = 0;
};

struct ResizeGeometry {
  PixelPair position;      // the window's outer position
  PixelPair size;          // its outer size before the request
  PixelPair new_size;      // its outer size once the request applies
  PixelPair display_position;
  PixelPair display_size;
  bool centre = false;
};

// The new outer position; none when the window stays where it is.
std::optional<platform::PhysicalPosition> reposition(const ResizeGeometry& g);

}  // namespace kelp::windows
