#pragma once
// The pointer events of an X11 overlay window, turned into the overlay's own
// pointer input in points.

#include <xcb/xcb.h>

#include <cstdint>
#include <variant>
#include <vector>

#include "kelp/windows/overlay/input_mode.h"

namespace kelp::windows::overlay {

struct PointerMove {
  float x = 0, y = 0;  // points, relative to the overlay
  bool operator==(const PointerMove&) const = default;
};
struct PointerLeave {
  bool operator==(const PointerLeave&) const = default;
};
enum class OverlayButton : std::uint8_t { Primary, Secondary };
struct PointerButton {
  OverlayButton button = OverlayButton::Primary;
  bool pressed = false;
  bool operator==(const PointerButton&) const = default;
};

using OverlayPointerEvent = std::variant<PointerMove, PointerLeave, PointerButton>;

// The window an event arrived on: its size in server pixels and the server's scale.
struct PointerFrame {
  std::uint16_t width = 0, height = 0;
  float scale = 1;
  InputMode mode = InputMode::PassThrough;
};

// Appends what one X event means for the overlay. Events another client sent
// (SendEvent) are not the user's input and mean nothing; neither does any
// event of a pass-through overlay.
void translate(const xcb_generic_event_t& event, const PointerFrame& frame, std::vector<OverlayPointerEvent>& out);

}  // namespace kelp::windows::overlay
