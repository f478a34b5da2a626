/*
 * Maps each row index to the id of the flat node at that position, keeping order and duplicates;
 * an index equal to nodes.size() is already fatal.
 */
#include "kelp/runtime/motion/growth_rows.h"

#include <string>

#include "base/fatal.h"
#include "kelp/commit/flat_node.h"

namespace kelp::runtime::motion::growth_rows {

std::vector<kelp_motion::NodeId> row_nodes(std::span<const std::size_t> rows, std::span<const FlatNode> nodes) {
  std::vector<kelp_motion::NodeId> out;
  out.reserve(rows.size());
  for (std::size_t i : rows) {
    if (i >= nodes.size()) base::fatal("index out of bounds: row node " + std::to_string(i));
    out.push_back(nodes[i].id);
  }
  return out;
}

}  // namespace kelp::runtime::motion::growth_rows
