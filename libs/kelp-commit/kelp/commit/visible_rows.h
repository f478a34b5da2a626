#pragma once
// Before a commit chooses its road: the rows of each virtual stack that the last paint
// showed inside the stack's viewport. The window rule stretches over these rows while
// they lie near the window it chooses, so a jump of the scroll position keeps the rows
// the user has just seen built. A paint of another list than the retained one (a
// commit has run since) shows nothing.

#include "kelp/commit/apply/unseen.h"
#include "kelp/commit/flatten.h"
#include "kelp/runtime/virtual/stack_state.h"

namespace kelp::commit {

// Every stack's rows to keep become the keys of its direct children whose painted
// height is positive and whose painted span meets the viewport's painted span, in
// list order; none when the stack or its viewport is not in `nodes` or `paint` does
// not describe `nodes`.
void visible_row_keys(runtime::virtual_list::VirtualStacks& stacks, const FlatList& nodes, const PathMap& paths,
                      const IdMap& ids, const apply::LastPaint& paint);

}  // namespace kelp::commit
