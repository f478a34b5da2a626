/*
 * Follows each pending reveal with `bottom_pin` from its container's key path to a node id to a
 * scroll state and sets `pinned` there; the flag is set, never cleared, here.
 */
#include "kelp/commit/reveal_follow.h"

namespace kelp::commit::reveal {

void mark_following(const std::vector<runtime::scroll_requests::RevealRecord>& pending, const PathMap& paths,
                    ScrollStates& states) {
  for (const runtime::scroll_requests::RevealRecord& r : pending) {
    if (!r.bottom_pin) continue;
    const auto node = paths.find(r.container);
    if (node == paths.end()) continue;
    const auto state = states.find(node->second);
    if (state != states.end()) state->second.pinned = true;
  }
}

}  // namespace kelp::commit::reveal
