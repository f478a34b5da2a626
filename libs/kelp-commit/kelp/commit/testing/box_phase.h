#pragma once
// A layout phase of boxes alone for the tests of the commit steps around
// layout: the engine lays the store out and every node gets its boxes; text
// leaves measure as empty. The commit's own layout phase (text included)
// replaces it where text sizes matter.

#include "kelp/commit/flat_list.h"
#include "kelp_layout/store.h"

namespace kelp::commit::testing {

void layout_boxes(kelp_layout::store::LayoutStore& store, FlatList& list, float width, float height);

}  // namespace kelp::commit::testing
