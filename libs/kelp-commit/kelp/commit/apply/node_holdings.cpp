/*
 * Condenses each node into one byte of flags at the same index, which scans then read in place of
 * the node.
 */
#include "kelp/commit/apply/node_holdings.h"

#include "kelp/commit/flat_node.h"
#include "kelp/commit/node_paint.h"

namespace kelp::commit::apply {

void note_holdings(std::span<const FlatNode> nodes, std::vector<std::uint8_t>& bytes) {
  // Every byte is assigned whole below, so old contents of a reused buffer do not survive.
  bytes.resize(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const FlatNode& n = nodes[i];
    std::uint8_t b = 0;
    if (n.props && paint_of(n).decoration) b |= static_cast<std::uint8_t>(Holding::decoration);
    if (n.visual) b |= static_cast<std::uint8_t>(Holding::visual);
    if (n.quiet_entry) b |= static_cast<std::uint8_t>(Holding::quiet);
    if (n.loop_rate != 1.0f) b |= static_cast<std::uint8_t>(Holding::loop_rate);
    bytes[i] = b;
  }
}

}  // namespace kelp::commit::apply
