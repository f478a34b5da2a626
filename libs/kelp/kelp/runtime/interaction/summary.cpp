/*
 * Closes an interaction: a slow one is summarised from the window's nodes and reused ranges, and
 * any other just drops those ranges.
 */
#include "kelp/runtime/interaction/summary.h"

#include "kelp/commit/flat_node.h"

namespace kelp::runtime::interaction {

std::optional<InteractionSummary> close_frame(bool slow, std::optional<SlowCause> cause, const commit::FlatList& nodes,
                                              std::vector<ReusedRange>& reused, names::NameInterner& names) {
  if (!slow) {
    reused.clear();
    return std::nullopt;
  }
  // One link per node in the same order, so a region's `node` is also an index into `nodes`.
  std::vector<NodeLink> links;
  links.reserve(nodes.size());
  for (const commit::FlatNode& n : nodes) links.push_back({.parent = n.parent, .keyed = n.key.has_value()});

  InteractionSummary summary{.cause = cause.value_or(SlowCause::queued),
                             .nodes = nodes.size(),
                             .reused_nodes = reused_node_count(reused)};
  for (const RebuiltRegion& r : rebuilt_regions(links, reused)) {
    summary.rebuilt.emplace_back(names.route_name(nodes[r.node].key_path), r.count);  // four named segments
  }
  // Cleared last, since both the reused count and the regions are computed from it.
  reused.clear();
  return summary;
}

}  // namespace kelp::runtime::interaction
