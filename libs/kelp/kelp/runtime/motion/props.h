#pragma once
// Nodes whose group-rest motion came to rest this frame.

#include <span>
#include <unordered_map>
#include <vector>

#include "kelp/runtime/motion/flat.h"
#include "kelp_motion/store/store.h"

namespace kelp::runtime::motion::props {

using NodeMap = std::unordered_map<kelp_motion::NodeId, std::size_t>;

// Flat indices of the rest nodes, in event order.
std::vector<std::size_t> find_group_rest(std::span<const kelp_motion::MotionEvent> events, const NodeMap& node_map,
                                         std::span<const FlatNode> nodes, const kelp_motion::Store& store);

}  // namespace kelp::runtime::motion::props
