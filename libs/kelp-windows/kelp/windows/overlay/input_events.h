#pragma once
// The overlay's own input events: what a layer surface's seat and an XWayland
// window read on their own connections, queued until the overlay host's next
// draw routes them into its runtime. Positions are in points, relative to the
// overlay.

#include <cstdint>
#include <optional>
#include <variant>

#include "kelp/el/key.h"
#include "kelp/keys/key_entry.h"

namespace kelp::windows::overlay {

struct PointerMove {
  float x = 0, y = 0;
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

// A key without a physical key code, pressed or released.
struct KeyDown {
  el::KeyEvent key;
};
struct KeyUp {
  el::KeyEvent key;
};
// A key word for the runtime's key entry, with the logical key when there is one.
struct KeyboardInput {
  std::optional<el::KeyEvent> key;
  input::KeyInput word;
};

bool operator==(const KeyDown& a, const KeyDown& b);
bool operator==(const KeyUp& a, const KeyUp& b);
bool operator==(const KeyboardInput& a, const KeyboardInput& b);

using OverlayInputEvent = std::variant<PointerMove, PointerLeave, PointerButton, KeyDown, KeyUp, KeyboardInput>;

}  // namespace kelp::windows::overlay
