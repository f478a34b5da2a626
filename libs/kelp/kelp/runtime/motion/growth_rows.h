#pragma once
// The node ids of the rows of a growing list.

#include <span>
#include <vector>

#include "kelp/runtime/motion/flat.h"

namespace kelp::runtime::motion::growth_rows {

std::vector<kelp_motion::NodeId> row_nodes(std::span<const std::size_t> row_indices, std::span<const FlatNode> nodes);

}  // namespace kelp::runtime::motion::growth_rows
