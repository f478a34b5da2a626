#pragma once
// Placing grid items into cells: explicit lines, spans and the auto-placement cursor.

#include <cstdint>
#include <optional>
#include <string>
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

// The named lines of one axis: explicit line names (index 0 is line 1) and the lines
// that template areas name (area-start, area-end).
struct LineNames {
  const std::vector<std::vector<std::string>>* explicit_names = nullptr;
  const std::vector<GridArea>* areas = nullptr;
  bool rows = false;
};

// The names of each explicit line (index 0 is line 1): those written between the
// entries of a track list and those inside its repetitions, which an auto repetition
// repeats `auto_count` times.
std::vector<std::vector<std::string>> explicit_line_names(const std::vector<TrackEntry>& list,
                                                          const std::vector<std::vector<std::string>>& between,
                                                          int auto_count);

// The lines an absolutely positioned child names on one axis (explicit line 1 = 0),
// each absent when it is auto (then the padding edge bounds its area).
struct AbsoluteLines {
  std::optional<int> start;
  std::optional<int> end;
};
AbsoluteLines absolute_lines(const GridPlacement& placement, int explicit_count, const LineNames& names);

// Places items with the given column and row placements into a grid of
// `explicit_columns` x `explicit_rows` tracks.
std::vector<PlacedItem> place_items(const std::vector<const Style*>& items, int explicit_columns, int explicit_rows,
                                    GridAutoFlow flow, const LineNames& column_names = {},
                                    const LineNames& row_names = {});

}  // namespace box_layout::detail
