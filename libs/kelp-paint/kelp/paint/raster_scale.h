#pragma once
// The scale glyphs and icons are rasterised at (R) and the scale they are drawn at (C),
// and the leading indent of a text's first block.

#include <optional>

#include "kelp/paint/content_params.h"
#include "kelp/text/style.h"

namespace kelp::paint {

struct RasterScale {
  float raster = 1;        // R
  float current = 1;       // C
  bool quantised = false;  // scale mode 1 was used
};

RasterScale raster_scale(const ContentParams& params);

// The leading indent of a text's first block in device pixels.
float block_indent(std::optional<text::BlockKind> first, float font_size, float device_scale, float current_scale);

}  // namespace kelp::paint
