#pragma once
// The rows a stack's window stretches over: rows that hold an end of the text
// selection are kept by the selection (their texts outlive their elements);
// when a window comes within two viewport extents of one, it takes the row in,
// so the selection's end is built again while it is near.

#include "kelp/runtime/virtual/stack_state.h"
#include "kelp/selection/rows/row_text.h"

namespace kelp::commit {

// Every stack's rows to keep become the keys the selection keeps for it; a
// stack the selection keeps nothing of (or no selection store) keeps none.
void pin_selection_rows(runtime::virtual_list::VirtualStacks& stacks, const selection::rows::KeptStore* kept);

}  // namespace kelp::commit
