#pragma once
// The displays RandR reports (monitors with their refresh rates).

#include <xcb/xcb.h>

#include <vector>

#include "kelp/platform/display.h"

namespace kelp::platform::x11 {

// RandR's active monitors; the whole screen as one display when RandR gives none.
std::vector<Display> query_displays(xcb_connection_t* connection, const xcb_screen_t& screen, double scale);

}  // namespace kelp::platform::x11
