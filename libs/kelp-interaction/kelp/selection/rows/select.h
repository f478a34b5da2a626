#pragma once
// Selecting whole scopes and named texts when some of them sit in rows of a
// virtual stack that are not built: the rows are built off screen as needed
// and the rows that receive an end are kept.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "kelp/selection/rows/points.h"

namespace kelp::selection::rows {

// The first and last selectable texts inside `element` (a flat index),
// looking through the live nodes and the rows of the first stack inside it
// that has rows. None when it holds no such stack or no text is found
// through it; the rows holding the two ends are kept.
std::optional<std::pair<Point, Point>> select_all_bounds(const RowsCx& cx, std::uint32_t element);

// Select-all where rows matter: an anchor in a kept row, or a scope that
// holds a virtual stack. Answers the key path selected (for the log); none
// when the live-only select-all should decide.
std::optional<std::string> select_all(const RowsCx& cx, window_state::SelectionState& s);

// Requests for texts that are not live: the first matching text in the
// rows outside the windows of the live stacks (only the rows whose key is
// named when some are, else the first 10,000). True when the selection was set.
bool select_range_in_rows(const RowsCx& cx, window_state::SelectionState& s, std::string_view key, std::uint64_t start,
                          std::uint64_t end);
bool select_all_in_rows(const RowsCx& cx, window_state::SelectionState& s, std::string_view key);

}  // namespace kelp::selection::rows
