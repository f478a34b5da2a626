#pragma once
// Where a window's content sits on the desktop, as the elements that watch their
// place on the screen hear it: the content's corner in device pixels, counted from
// the primary display's corner and taken to points at the window's scale. Only an
// X11 window learns its place; Wayland gives a window none.

#include <span>

#include "kelp/el/shape.h"
#include "kelp/platform/display.h"
#include "kelp/platform/geometry.h"

namespace kelp::windows::screen_origin {

// The corner of the display marked primary, else of the first display, else the
// desktop's own corner.
platform::PhysicalPosition primary_corner(std::span<const platform::Display> displays);

// `at` (device pixels, the desktop's global space) from `corner`, in points at `scale`.
el::Point in_points(platform::PhysicalPosition at, platform::PhysicalPosition corner, float scale);

}  // namespace kelp::windows::screen_origin
