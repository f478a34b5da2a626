#pragma once
// Before a commit builds its tree: a reveal that landed at the end of a container that
// sticks to its end keeps that container following its end while the reveal is
// pending, so that the commit builds the rows there and a row that arrives at the end
// can become the reveal's target.

#include <vector>

#include "kelp/commit/flatten.h"
#include "kelp/commit/view_cx.h"
#include "kelp/runtime/scroll_requests_pending.h"

namespace kelp::commit::reveal {

// Every container (by key path, through `paths`) of a pending reveal that follows the
// end gets the follows-end flag of its state; a container without a node or a state is
// left alone.
void mark_following(const std::vector<runtime::scroll_requests::RevealRecord>& pending, const PathMap& paths,
                    ScrollStates& states);

}  // namespace kelp::commit::reveal
