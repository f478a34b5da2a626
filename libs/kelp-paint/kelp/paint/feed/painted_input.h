#pragma once
// What input reads of the paint that just ran: where each node sits in the
// flat list and the regions that answer the pointer, in paint order.

#include <span>

#include "kelp/commit/apply/unseen.h"
#include "kelp/commit/flat_list.h"
#include "kelp/commit/id_index.h"
#include "kelp/paint/build/build.h"
#include "kelp/paint/feed/since_build.h"
#include "kelp/window_state/painted.h"

namespace kelp::paint::feed {

// `index` maps the ids of `nodes` to their positions (the paint feed's index of the
// same list): input takes a copy of it instead of hashing every id again.
// `since`, when given, knows which build `out` was last written from: after the build
// that followed it only the entries of the nodes it did not take back are written.
// `index_fill`, when not 0, counts the fills of `index`: with `since`, a fill copied
// already is not copied again.
void publish_input(const paint::build::PaintTables& tables, std::span<const commit::FlatNode> nodes,
                   const commit::IdIndex& index, window_state::PaintedInput& out, SinceBuild* since = nullptr,
                   std::uint64_t index_fill = 0);

// What the next commit reads of this paint: per node whether it met its clip, where
// it was drawn, its opacity and scale, the clip its children lie in, and how much of
// its height its clip let through. A node the walk skipped inside a subtree replayed
// whole counts as seen where its laid-out rectangle lies; under a subtree left out
// as off screen, as unseen. `since` as for publish_input.
void record_last_paint(const paint::build::PaintTables& tables, std::span<const commit::FlatNode> nodes, float scale,
                       commit::apply::LastPaint& out, SinceBuild* since = nullptr);

}  // namespace kelp::paint::feed
