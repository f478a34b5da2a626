#pragma once
// What the tooling runs ask of a window runtime's paint: its paint road (the
// runtime of a tooling window is always made with one) and the colour its
// frame is cleared to.

#include "kelp/gpu/vk/encoder.h"
#include "kelp/runtime/paint/paint_service.h"
#include "kelp/runtime/runtime.h"

namespace kelp::tooling {

runtime::paint::PaintRoad& road_of(runtime::Runtime& rt);

// The window's clear colour, as the window hosts clear their surfaces.
gpu::vk::LoadClear clear_of(const runtime::Runtime& rt);

}  // namespace kelp::tooling
