#pragma once
// The pointer events of an X11 overlay window, turned into the overlay's own
// pointer input in points.

#include <xcb/xcb.h>

#include <cstdint>
#include <variant>
#include <vector>

#include "kelp/windows/overlay/input_events.h"
#include "kelp/windows/overlay/input_mode.h"

namespace kelp::windows::overlay {

// The window an event arrived on: its size in server pixels and the server's scale.
struct PointerFrame {
  std::uint16_t width = 0, height = 0;
  float scale = 1;
  InputMode mode = InputMode::PassThrough;
};

// Appends what one X event means for the overlay. Events another client sent
// (SendEvent) are not the user's input and mean nothing; neither does any
// event of a pass-through overlay.
void translate(const xcb_generic_event_t& event, const PointerFrame& frame, std::vector<OverlayInputEvent>& out);

}  // namespace kelp::windows::overlay
