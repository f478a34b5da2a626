#include "kelp/commit/apply/quiet_entry.h"

#include "kelp/commit/flat_node.h"

namespace kelp::commit::apply {

void pass_quiet_entry_down(FlatList& nodes, const kelp_motion::Scene* scene, std::size_t from) {
  for (std::size_t i = from; i < nodes.size(); ++i) {
    FlatNode& n = nodes[i];
    if (!n.parent) continue;
    const FlatNode& p = nodes.at(*n.parent);
    if (p.quiet_entry && !(scene && scene->slot_of(p.id))) n.quiet_entry = true;
  }
}

std::size_t first_quiet(const FlatList& nodes) {
  std::size_t i = 0;
  while (i < nodes.size() && !nodes[i].quiet_entry) ++i;
  return i;
}

}  // namespace kelp::commit::apply
