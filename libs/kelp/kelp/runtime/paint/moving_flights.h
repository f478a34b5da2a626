#pragma once
// A node in flight is painted outside its ancestors' layers. Its subtree arrives with
// it, and may still be moving when the node's own travel lands: a child still growing
// into its frame, a row follower still chasing, a list still scrolling. Its flight
// goes on until all of that rests, so that nothing under it is drawn once outside its
// ancestors' clips and then, mid-motion, inside them.

#include <vector>

#include "kelp/commit/view_cx.h"

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::runtime::commit_driver {
class Driver;
}  // namespace kelp::runtime::commit_driver

namespace kelp::runtime::paint {

// The nodes in `driver`'s flights with something at or under them still in motion.
std::vector<commit::NodeId> moving_flights(const runtime::Runtime& rt, commit_driver::Driver& driver);

}  // namespace kelp::runtime::paint
