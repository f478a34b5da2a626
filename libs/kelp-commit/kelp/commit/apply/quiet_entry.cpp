/*
 * Spreads the quiet mark from parents to children in one forward pass and finds where that pass
 * may begin.
 */
#include "kelp/commit/apply/quiet_entry.h"

#include "kelp/commit/apply/node_holdings.h"
#include "kelp/commit/flat_node.h"

namespace kelp::commit::apply {

void pass_quiet_entry_down(FlatList& nodes, const kelp_motion::Scene* scene, std::size_t from) {
  for (std::size_t i = from; i < nodes.size(); ++i) {
    FlatNode& n = nodes[i];
    if (!n.parent) continue;
    const FlatNode& p = nodes.at(*n.parent);
    // The parent's own flag is already final here, so a mark reaches any depth, ending below a
    // parent the scene holds.
    if (p.quiet_entry && !(scene && scene->slot_of(p.id))) n.quiet_entry = true;
  }
}

std::size_t first_quiet(const FlatList& nodes, std::span<const std::uint8_t> holdings) {
  std::size_t first = nodes.size();
  visit_holding(holdings, nodes.size(), {Holding::quiet}, [&](std::size_t i) {
    if (!nodes[i].quiet_entry) return false;
    first = i;
    return true;
  });
  return first;
}

}  // namespace kelp::commit::apply
