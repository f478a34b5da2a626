/*
 * Replaces the node index of each selected range with that node's key path, keeping the order and
 * narrowing the offsets to 32 bits; the ranges must come from the same view.
 */
#include "kelp/selection/keyed_ranges.h"

#include "kelp/commit/flat_node.h"

namespace kelp::selection {

std::vector<runtime::SelectedRange> keyed_ranges(const input::HitView& v, std::span<const SelectedRange> ranges) {
  std::vector<runtime::SelectedRange> out;
  out.reserve(ranges.size());
  for (const SelectedRange& r : ranges) {
    out.push_back({.key_path = input::hit::node_at(v, r.node).key_path,
                   .start = static_cast<std::uint32_t>(r.start),
                   .end = static_cast<std::uint32_t>(r.end)});
  }
  return out;
}

}  // namespace kelp::selection
