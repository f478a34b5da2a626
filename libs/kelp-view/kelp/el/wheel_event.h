#pragma once
// One wheel or touchpad scroll as an element's `on_wheel` receives it.

#include <array>
#include <cstdint>

namespace kelp::el {

// Where the event falls in its scroll: the first, one of the middle, or the last.
enum class WheelPhase : std::uint8_t { began, changed, ended };

struct WheelEvent {
  float dx = 0, dy = 0;  // points
  float x = 0, y = 0;    // the pointer, in the element's own coordinates
  WheelPhase phase = WheelPhase::changed;
  std::array<bool, 5> modifiers{};  // shift, control, alt, command, super
  bool resumed = false;  // the session continues the one before
  bool precise = false;  // pixel deltas (touchpad), not wheel lines
};

}  // namespace kelp::el
