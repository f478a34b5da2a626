#pragma once
// The machine-readable line a desktop window prints when it is placed.

#include <cstdint>
#include <string>
#include <string_view>

#include "kelp/tooling/desktop/displays.h"

namespace kelp::desktop::window {

// "kelp-placed " and a compact JSON object (display, frame, t, window), with
// a line end; numbers that are not finite are written as null.
std::string placed_line(std::string_view window, const displays::Placed& placed, double t);

}  // namespace kelp::desktop::window
