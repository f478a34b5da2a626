#pragma once
// Big shadows and border rings drawn as four bands around an inner window, so the GPU
// never rasterises the window's interior.

#include <vector>

#include "kelp/draw/instance.h"

namespace kelp::paint::bands {

// Appends four band copies of `instance` around `window` (x0, y0, x1, y1 relative to the
// instance's rect origin), or the instance unchanged when banding does not apply. `pad`
// is the quad growth of the instance's kind in the shader.
void push_banded(std::vector<draw::Instance>& out, const draw::Instance& instance, const draw::Vec4& window,
                 float pad);

}  // namespace kelp::paint::bands
