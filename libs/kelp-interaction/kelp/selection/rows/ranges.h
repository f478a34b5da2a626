#pragma once
// The selected ranges of live texts when an end of the selection lies in a row that is
// not built: the built texts of the scope between the ends are highlighted, the ends'
// own texts from or up to their offsets when they are live. Rows that are not built
// have no nodes and contribute nothing here.

#include <vector>

#include "kelp/selection/rows/points.h"

namespace kelp::selection::rows {

std::vector<SelectedRange> selected_ranges(const RowsCx& cx, const window_state::SelectionState& s);

}  // namespace kelp::selection::rows
