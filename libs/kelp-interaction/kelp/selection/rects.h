#pragma once
// Where selected text lies on screen: window rectangles (points) of byte
// ranges of laid-out texts, for layout reads that ask for the selection or
// for a range of one text. The highlight that paint draws does not use them.

#include <cstdint>
#include <vector>

#include "kelp/el/handler_args.h"
#include "kelp/selection/selectable.h"

namespace kelp::selection {

// Appends the rectangles of [start, end) of a node's laid-out text, line by
// line, with the node's box at `box` and `k` layout units per point.
void place_range(const commit::FlatNode& n, el::Rect box, float k, std::uint64_t start, std::uint64_t end,
                 std::vector<el::Rect>& out);
// Appends the rectangles of [start, end) of node `i`'s text as drawn, line by line.
void range_rects(const input::HitView& v, std::uint32_t i, std::uint64_t start, std::uint64_t end,
                 std::vector<el::Rect>& out);
// The rectangles of every selected range, in document order.
std::vector<el::Rect> selection_rects(const input::HitView& v, const window_state::SelectionState& s);

}  // namespace kelp::selection
