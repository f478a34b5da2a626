#pragma once
// Placing grid items into cells: explicit lines, spans and the auto-placement cursor.

#include <cstdint>
#include <vector>

#include "box_layout/style.h"

namespace box_layout::detail {

// A span of tracks on one axis: tracks [start, end) counted from explicit line 1 = 0;
// implicit tracks before the explicit grid have negative indexes.
struct TrackSpan {
  int start = 0;
  int end = 1;
  int span() const { return end - start; }
};

struct PlacedItem {
  TrackSpan column;
  TrackSpan row;
};

// Places items with the given column and row placements into a grid of
// `explicit_columns` x `explicit_rows` tracks.
std::vector<PlacedItem> place_items(const std::vector<const Style*>& items, int explicit_columns, int explicit_rows,
                                    GridAutoFlow flow);

}  // namespace box_layout::detail
