#pragma once
// The springs a node's motion uses in one commit: the transaction's overrides
// win over the node's own spring; a spring of exactly 1e-6 s with bounce 0
// asks for no motion (a jump).

#include "kelp/commit/flat_list.h"
#include "kelp/runtime/tx.h"
#include "kelp_motion/scene/scene.h"
#include "kelp_motion/spring.h"

namespace kelp::commit::apply::motion {

struct NodeSprings {
  kelp_motion::SpringSpec motion;
  kelp_motion::MotionSpec motion_spec;
  bool motion_overridden = false;  // the transaction gave the motion spring
  kelp_motion::SpringSpec paint;
  kelp_motion::SpringSpec quick_paint;  // text colour
};

// Stops the program on a quick paint spring or paint bounce out of range.
NodeSprings node_springs(const FlatNode& node, const runtime::Tx& tx);

// Position (horizontal) and size (vertical) travel of a node that moves with
// the commit: the node's own travel springs when the transaction has no
// spring, else a node marked quick runs its position spring at 0.78 of its length.
kelp_motion::TravelSpec commit_travel(const FlatNode& node, const NodeSprings& springs);

}  // namespace kelp::commit::apply::motion
