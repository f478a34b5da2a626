#pragma once
// A display (monitor) as the platform reports it: a snapshot value.

#include <cstdint>
#include <optional>
#include <string>

#include "kelp/platform/geometry.h"

namespace kelp::platform {

struct Display {
  // Stable while the display stays connected (the X11 output or Wayland output name's id).
  std::uint64_t id = 0;
  std::string name;
  PhysicalPosition position;
  PhysicalSize size;
  double scale_factor = 1.0;
  std::optional<std::uint32_t> refresh_millihertz;
  bool primary = false;
  // On X11, the RandR CRTC that drives the display's first output.
  std::optional<std::uint32_t> crtc;
  bool operator==(const Display&) const = default;
};

namespace display {

// The display's refresh rate in millihertz, or none when the platform does not know it.
inline std::optional<std::uint32_t> refresh_millihertz(const Display& display) { return display.refresh_millihertz; }

}  // namespace display

}  // namespace kelp::platform
