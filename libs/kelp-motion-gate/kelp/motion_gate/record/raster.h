#pragma once
// A coarse picture of a frame worked out on the CPU from its display list: one colour per
// 12-point cell, from area-weighted coverage of a simple proxy shape per instance,
// composited through the list's layers. The pixel checks and the contact sheet read it
// instead of pixels read back from the GPU.

#include <array>
#include <span>

#include "kelp/draw/instance.h"
#include "kelp/motion_gate/record/frame_raster.h"

namespace kelp::motion_gate::check::raster {

// A glyph the runtime marked: its atlas x, atlas y and softness.
using MarkedGlyph = std::array<float, 3>;

FrameRaster rasterize(std::span<const draw::Instance> instances, std::span<const MarkedGlyph> marked, float width,
                      float height, float scale);

// Premultiplied linear RGBA cells composited over black, as OKLab × 8192.
std::vector<std::array<std::int16_t, 3>> to_oklab_cells(std::span<const std::array<float, 4>> cells);

// A cell back as linear red, green, blue (clamped to 0..1) and alpha 1.
std::array<float, 4> cell_linear_rgb(const FrameRaster& raster, std::size_t cell);

}  // namespace kelp::motion_gate::check::raster
