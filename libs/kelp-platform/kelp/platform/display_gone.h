#pragma once
// Whether the display connection behind a window is gone: the X server or the
// Wayland compositor went away. No GPU surface or swapchain is made for such a
// window; the event loop ends with the iteration that finds it.

#include "kelp/platform/window.h"

namespace kelp::platform {

bool display_gone(const NativeWindowHandle& handle);

}  // namespace kelp::platform
