#pragma once
// Moving through a layout by its visual lines: the edges of the line that
// holds an offset, and the offset one line up or down at the caret's
// horizontal place. Text editing moves the caret with these (Home, End, Up,
// Down), so a wrapped paragraph is walked as it is shown, not by its line
// feeds.

#include <cstdint>
#include <optional>

#include "kelp/text/para.h"

namespace kelp::text {

// The start of the visual line that holds `offset`, or its end: the offset
// of its line break when it ends in one, before the space it wrapped at when
// it wraps (a caret at the wrap itself is shown on the next line), else the
// end of the text. A layout without lines gives `offset` back.
std::uint32_t line_edge(const ParaLayout& layout, std::uint32_t offset, bool to_end);

// The offset one visual line below (`down`) or above `offset`, at the
// caret's x. Up from the first line gives 0; down from the last line, or in a
// layout without lines, gives none.
std::optional<std::uint32_t> vertical_neighbour(const ParaLayout& layout, std::uint32_t offset, bool down);

}  // namespace kelp::text
