#pragma once
// kelp's own coverage rasteriser and stroker: paths of lines and curves become 8-bit
// coverage masks by the non-zero or even-odd rule, with 16 sub-scanlines a pixel and exact
// horizontal coverage along each sub-scanline.

#include <cstdint>
#include <vector>

#include "kelp/text/outline.h"

namespace kelp::text::raster {

enum class FillRule : std::uint8_t { nonzero, evenodd };

struct Mask {
  std::vector<std::uint8_t> pixels;  // row-major, stride = width
  std::int32_t left = 0, top = 0;
  std::uint32_t width = 0, height = 0;
};

// Renders a path whose y axis points up (glyph space, baseline at 0) into a mask placed
// at (left, top): pixel (0, 0) covers x in [left, left + 1) and y in [top - 1, top).
Mask fill_glyph(const outline::Path& path, FillRule rule);

// Renders a path in y-down canvas coordinates into a width x height coverage buffer
// (values 0..255, not added to anything).
std::vector<std::uint8_t> fill_canvas(const outline::Path& path, FillRule rule, std::uint32_t width,
                                      std::uint32_t height);

enum class Cap : std::uint8_t { butt, round, square };
enum class Join : std::uint8_t { miter, round, bevel };

struct StrokeStyle {
  double width = 1;
  Cap cap = Cap::butt;
  Join join = Join::miter;
  double miter_limit = 4;
};

// The outline of a stroke as closed polygons, to be filled by the non-zero rule.
outline::Path stroke(const outline::Path& path, const StrokeStyle& style);

// Curves flattened into lines, in the same coordinates.
outline::Path flatten(const outline::Path& path);

}  // namespace kelp::text::raster
