#pragma once
// Touch screens and touchpad pinches on X11, through XInput: a window asks for the
// touch events (XInput 2.2) and the pinch events (XInput 2.4) of every master device.
// Each touch event of the server becomes the window's `Touch` (its finger's identifier
// and position in the window's pixels); each pinch event becomes a report of the
// pinch's spread and turn for the window's pinch track.

#include <cstdint>
#include <optional>
#include <utility>

#include <xcb/xcb.h>

#include "kelp/platform/events.h"
#include "kelp/platform/pinch.h"

namespace kelp::platform::x11 {

// Asks the server for the touch events of `window` and, from XInput 2.4 on, its pinch
// events; false when it has no XInput 2.2.
bool select_touch_and_pinch(xcb_connection_t* c, xcb_window_t window);

// The window and touch an XInput event carries; none for any other event.
std::optional<std::pair<xcb_window_t, Touch>> touch_of(xcb_connection_t* c, const xcb_generic_event_t& event);

// The window and pinch report an XInput pinch event carries; none for any other event
// (a swipe of the fingers among them: the window has no use for it).
std::optional<std::pair<xcb_window_t, PinchReport>> pinch_of(xcb_connection_t* c, const xcb_generic_event_t& event);

}  // namespace kelp::platform::x11
