#pragma once
// The run of a layout's lines a painter draws: those that meet the visible band. A long
// text's painters walk these lines and the ranges that reach them, not the whole text.

#include <cstddef>
#include <cstdint>
#include <limits>

#include "kelp/text/para.h"

namespace kelp::text {

using TextLayout = ParaLayout;

// Lines [first, end) of a layout; the default takes every line.
struct LineWindow {
  std::size_t first = 0;
  std::size_t end = std::numeric_limits<std::size_t>::max();
};

// The lines meeting [top, bottom], in layout units.
LineWindow visible_lines(const TextLayout& layout, float top, float bottom);

// Whether the byte range [start, end) may have a piece on a line of `window`; a range
// that does not is drawn on none of them.
bool reaches(const TextLayout& layout, const LineWindow& window, std::uint32_t start, std::uint32_t end);

// The same question for many ranges of one window: its lines' bytes read once.
struct WindowReach {
  bool any = false;  // the window holds a line
  std::uint32_t first_start = 0, last_end = 0;
  bool reaches(std::uint32_t start, std::uint32_t end) const {
    // A range's pieces lie on the lines from the first that reaches its start (a box may
    // stand at a line's end) to the last that begins before its end.
    return any && start <= last_end && end > first_start;
  }
};
WindowReach window_reach(const TextLayout& layout, const LineWindow& window);

}  // namespace kelp::text
