#pragma once
// Presence on commit: a node new to the scene (or whose scene node is leaving)
// is inserted and enters, animated unless the commit, its parent or the node
// itself asks for a quiet entry.

#include <cstdint>

#include "kelp/commit/apply/motion/pass_context.h"

namespace kelp::commit::apply::motion {

// The look of a node that declares none: fades in over 0.3 s, out over 0.24 s.
kelp_motion::PresenceSpec default_presence();
// The node's declared look, else the default.
const kelp_motion::PresenceSpec& presence_of(const FlatNode& node);

struct PresenceOutcome {
  bool inserted = false;  // the insert placed the node: no travel this commit
  bool leaving = false;   // its scene node was leaving before this step
};

PresenceOutcome presence_on_commit(PassContext& cx, std::uint32_t i);

}  // namespace kelp::commit::apply::motion
