#pragma once
// A placement the application asks of its window through its handle (the
// window host's placement record) as the virtual displays place windows: on
// the display that holds the window where it is now.

#include <array>
#include <cstdint>
#include <optional>

#include "kelp/tooling/desktop/displays.h"
#include "kelp/windows/overlay/placement.h"

namespace kelp::desktop::displays {

// The display of a window whose content origin is `origin` (device pixels;
// none: the window has no place yet, and the primary display holds it).
const VirtualDisplay& display_of_window(const DisplayLayout& layout,
                                        const std::optional<std::array<std::int32_t, 2>>& origin);

Placement on_display(const VirtualDisplay& d, const windows::overlay::PositionMode& asked);

}  // namespace kelp::desktop::displays
