/*
 * Picks the run of lines that meets a vertical band, and reduces such a run to one byte span for
 * testing ranges against.
 */
#include "kelp/text/line_window.h"

#include <algorithm>

namespace kelp::text {

LineWindow visible_lines(const TextLayout& l, float top, float bottom) {
  std::size_t first = 0;
  if (top > 0) {
    first = l.first_line_not([&](const Line& ln) { return ln.bottom < top; });
  }
  // A line whose top equals bottom still counts as visible.
  std::size_t end = first;
  while (end < l.line_count() && !(l.line(end).top > bottom)) ++end;
  return {.first = first, .end = end};
}

WindowReach window_reach(const TextLayout& l, const LineWindow& window) {
  // A default window ends at the largest size_t, so the end is clamped before last - 1 indexes a
  // line.
  const std::size_t last = std::min(window.end, l.line_count());
  if (window.first >= last) return {};
  return {.any = true, .first_start = l.line(window.first).text_start, .last_end = l.line(last - 1).text_end};
}

bool reaches(const TextLayout& l, const LineWindow& window, std::uint32_t start, std::uint32_t end) {
  return window_reach(l, window).reaches(start, end);
}

}  // namespace kelp::text
