#pragma once
// The retained scroll position of one scroll viewport, kept by node id.

#include <unordered_map>

#include "kelp/commit/flat_node.h"

namespace kelp::commit {

struct ScrollState {
  double offset = 0;    // points
  bool pinned = false;  // follows the end of its content
};

using ScrollStates = std::unordered_map<NodeId, ScrollState>;

}  // namespace kelp::commit
