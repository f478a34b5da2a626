#pragma once
// Rows that change under a selection. The rows of virtual stacks that lie
// strictly between the selection's ends (between the ends' rows, or on to the
// stack's first or last row when an end lies before or after the stack) are
// checked after each commit: a built row's selectable texts give it a value,
// recorded the first time the row is seen built after the selection settled;
// a later value that differs means selected text changed, which ends the
// selection as a change between two live ends does. Rows that are not built
// are not checked.

#include <cstdint>
#include <optional>
#include <string_view>

#include "kelp/selection/rows/points.h"

namespace kelp::selection::rows {

// The value of the built row whose element has key path `row_path`: its
// selectable texts with their key paths. None when the row is not built.
std::optional<std::uint64_t> row_hash(const input::HitView& v, std::string_view row_path);

// Records the values of the built rows between the ends not recorded yet;
// true when a recorded row's value changed.
bool row_changed(const RowsCx& cx, window_state::SelectionState& s);

}  // namespace kelp::selection::rows
