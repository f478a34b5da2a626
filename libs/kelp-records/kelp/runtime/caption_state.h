#pragma once
// What a window that draws its own decorations tells its caption buttons:
// where the pointer is over them, and what the platform window can do and is.
// The window host fills it; the commit builds the buttons from it.

#include <cstdint>

namespace kelp::runtime {

enum class CaptionButton : std::uint8_t { minimize = 0, maximize = 1, close = 2 };

// 1 while the target button is pressed, 3 while it is hovered; 0 and 2 highlight nothing.
enum class CaptionPointer : std::uint8_t { none = 0, pressed = 1, released = 2, hovered = 3 };

struct CaptionState {
  CaptionPointer pointer = CaptionPointer::none;
  CaptionButton target = CaptionButton::close;
  bool maximized = false;
  bool can_minimize = true;
  bool can_maximize = true;
  bool operator==(const CaptionState&) const = default;
};

}  // namespace kelp::runtime
