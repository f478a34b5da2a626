#pragma once
// The sums a layout's segments give once their lines are settled: each segment's first
// line and top, and the layout's widths and height. Summed segment by segment, by the
// line breaker as it settles each one and by finish_lines over a whole layout.

#include <algorithm>
#include <cstdint>

#include "kelp/text/para.h"

namespace kelp::text {

struct LineTotals {
  float width = 0, full = 0, height = 0;
  std::uint32_t line = 0;

  void add(Segment& s) {
    s.line = line;
    s.y = height;
    if (!s.lines) return;
    width = std::max(width, s.lines->width);
    full = std::max(full, s.lines->full_width);
    height += s.lines->height;
    line += static_cast<std::uint32_t>(s.lines->lines.size());
  }
  void write(ParaLayout& layout) const {
    layout.width = width;
    layout.full_width = full;
    layout.height = height;
  }
};

}  // namespace kelp::text
