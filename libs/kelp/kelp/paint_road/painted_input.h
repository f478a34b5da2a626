#pragma once
// What input reads of the paint that just ran: where each node sits in the
// flat list and the regions that answer the pointer, in paint order.

#include <span>

#include "kelp/commit/flat_node.h"
#include "kelp/input/painted.h"
#include "kelp/paint/build/build.h"

namespace kelp::paint_road {

void publish_input(const paint::PaintTables& tables, std::span<const commit::FlatNode> nodes, input::PaintedInput& out);

}  // namespace kelp::paint_road
