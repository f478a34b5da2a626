#pragma once
// What a test window shows, read back from the X server, and the same view
// drawn offscreen by a runtime and renderer of its own, to compare it with.

#include "kelp/pixels/image_decode.h"
#include "kelp/platform/window.h"
#include "kelp/windows/window/host.h"

namespace kelp::windows::testing {

// The window's pixels as the X server shows them, as straight RGBA.
pixels::RgbaImage screenshot(const platform::PlatformWindow& window);

// The test windows' small view drawn offscreen at `size` (scale 1), its text
// in the rendering mode of a window that declares none.
pixels::RgbaImage offscreen(Points size);

}  // namespace kelp::windows::testing
