#pragma once
// How a node's scale moves, which decides how its content is rasterised: a still node
// draws at its scale itself, one moving with an ancestor at a quantised scale (so the
// glyph caches are hit while it moves), one changing its own scale at a fixed raster
// scale. The order matters: a node takes the larger of its own motion and its anchor's.

#include <cstdint>

namespace kelp::paint {

enum class ScaleMotion : std::uint8_t { still = 0, moving = 1, changing = 2 };

}  // namespace kelp::paint
