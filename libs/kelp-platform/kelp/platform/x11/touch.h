#pragma once
// Touch screens on X11, through XInput 2.2: a window asks for the touch events of every
// master device, and each touch event of the server becomes the window's `Touch` (its
// finger's identifier and position in the window's pixels).

#include <cstdint>
#include <optional>
#include <utility>

#include <xcb/xcb.h>

#include "kelp/platform/events.h"

namespace kelp::platform::x11 {

// Asks the server for the touch events of `window`; false when it has no XInput 2.2.
bool select_touch(xcb_connection_t* c, xcb_window_t window);

// The window and touch an XInput event carries; none for any other event.
std::optional<std::pair<xcb_window_t, Touch>> touch_of(xcb_connection_t* c, const xcb_generic_event_t& event);

}  // namespace kelp::platform::x11
