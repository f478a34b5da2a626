/*
 * Chooses the scale at which content is rasterised, kept apart from the scale it is shown at, and
 * computes the indent of a text block from its kind.
 */
#include "kelp/paint/raster_scale.h"

#include <algorithm>
#include <cmath>

namespace kelp::paint {

RasterScale raster_scale(const ContentParams& p) {
  if (p.box_scaled) return {.raster = 1, .current = 1};
  const float s = p.scale;
  RasterScale out{.raster = s, .current = s};
  if (p.scale_mode == 1) {
    // Quarter octaves of the scale, so a scale animation hits the glyph caches.
    out.raster = std::exp2(std::round(4.0f * std::log2(std::max(s, 0.0001f))) / 4.0f);
    // For s = 1.1, 4 * log2(s) is about 0.55 and rounds to 1, giving 2^0.25, about 1.19.
    out.quantised = true;
  } else if (p.scale_mode != 0) {
    out.raster = p.raster_scale;
  }
  // Out-of-range values fall back to 1 instead of being clamped, and NaN fails the comparison too.
  if (!(out.raster >= 0.0625f && out.raster <= 4.0f)) out.raster = 1;
  return out;
}

float block_indent(std::optional<text::BlockKind> first, float z, float device_scale, float current_scale) {
  if (!first) return 0;
  float value = 0;
  switch (first->kind) {
    case 1:
    case 2:
      // At z = 16 a step is 23, so level 0 indents 23 and levels from 3 up indent 92.
      value = static_cast<float>(std::min<int>(first->level, 3) + 1) * std::max(std::round(1.45f * z), 18.0f);
      break;
    case 3:
      value = std::max(std::round(1.1f * z), 14.0f);
      break;
    case 4:
      value = std::max(std::round(0.75f * z), 10.0f);
      break;
    default:
      return 0;
  }
  return std::round(value * device_scale) * current_scale;
}

}  // namespace kelp::paint
