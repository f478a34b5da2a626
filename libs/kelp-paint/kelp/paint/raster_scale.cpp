#include "kelp/paint/raster_scale.h"

#include <algorithm>
#include <cmath>

#include "kelp/text/layout.h"

namespace kelp::paint {

RasterScale raster_scale(const ContentParams& p) {
  if (p.box_scaled) return {.raster = 1, .current = 1};
  const float s = p.scale;
  RasterScale out{.raster = s, .current = s};
  if (p.scale_mode == ScaleMotion::moving) {
    // Quarter octaves of the scale, so a scale animation hits the glyph caches.
    out.raster = std::exp2(std::round(4.0f * std::log2(std::max(s, 0.0001f))) / 4.0f);
    out.quantised = true;
  } else if (p.scale_mode == ScaleMotion::changing) {
    out.raster = p.raster_scale;
  }
  if (!(out.raster >= 0.0625f && out.raster <= 4.0f)) out.raster = 1;
  return out;
}

float block_indent(std::optional<text::BlockKind> first, float z, float device_scale, float current_scale) {
  if (!first) return 0;
  // The indent in points is the layout's own paragraph indent at scale 1.
  const float points = text::line_indent(*first, text::indents(z, 1), 1);
  return std::round(points * device_scale) * current_scale;
}

}  // namespace kelp::paint
