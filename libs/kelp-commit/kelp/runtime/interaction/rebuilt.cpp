/*
 * Finds the keyed subtrees in which most of the rebuilding took place. Reused ranges become one
 * mark per node, then each unmarked node is counted at itself and its ancestors where these are
 * keyed. A keyed node whose count lies almost wholly in one keyed descendant gives way to it, and
 * the largest of the rest are returned.
 */
#include "kelp/runtime/interaction/rebuilt.h"

#include <algorithm>

#include "base/fatal.h"

namespace kelp::runtime::interaction {
namespace {

std::vector<std::uint8_t> marked_nodes(std::size_t node_count, std::span<const ReusedRange> reused) {
  std::vector<std::uint8_t> marked(node_count, 0);
  for (const ReusedRange& r : reused) {
    const std::size_t first = std::min<std::size_t>(r.first, node_count);
    // The sum is formed in size_t, so where that is 64 bits wide a large first plus count does not
    // wrap before it is clamped.
    const std::size_t end = std::min<std::size_t>(std::size_t{r.first} + r.count, node_count);
    std::fill(marked.begin() + static_cast<std::ptrdiff_t>(first), marked.begin() + static_cast<std::ptrdiff_t>(end), 1);
  }
  return marked;
}

std::optional<std::uint32_t> parent_of(std::span<const NodeLink> nodes, std::uint32_t i) {
  const std::optional<std::uint32_t> p = nodes[i].parent;
  if (p && *p >= nodes.size()) base::fatal("flat node parent outside the node list");
  return p;
}

// Per keyed node: the unmarked nodes of its subtree, itself included.
std::vector<std::uint64_t> rebuilt_counts(std::span<const NodeLink> nodes, const std::vector<std::uint8_t>& marked) {
  std::vector<std::uint64_t> count(nodes.size(), 0);
  for (std::uint32_t i = 0; i < nodes.size(); ++i) {
    if (marked[i] != 0) continue;
    // The walk ends only at a node without a parent, so the parent links must not form a cycle.
    for (std::optional<std::uint32_t> at = i; at; at = parent_of(nodes, *at)) {
      if (nodes[*at].keyed) ++count[*at];
    }
  }
  return count;
}

std::optional<std::uint32_t> keyed_ancestor(std::span<const NodeLink> nodes, std::uint32_t i) {
  for (std::optional<std::uint32_t> at = parent_of(nodes, i); at; at = parent_of(nodes, *at)) {
    if (nodes[*at].keyed) return at;
  }
  return std::nullopt;
}

}  // namespace

std::vector<RebuiltRegion> rebuilt_regions(std::span<const NodeLink> nodes, std::span<const ReusedRange> reused) {
  const std::vector<std::uint64_t> count = rebuilt_counts(nodes, marked_nodes(nodes.size(), reused));
  // Per keyed node, the largest count among the keyed nodes directly below it, skipping unkeyed
  // ones between. Deeper keyed nodes need no look, because a count never grows on the way down.
  std::vector<std::uint64_t> widest(nodes.size(), 0);
  for (std::uint32_t i = 0; i < nodes.size(); ++i) {
    if (!nodes[i].keyed || count[i] == 0) continue;
    if (const std::optional<std::uint32_t> e = keyed_ancestor(nodes, i)) widest[*e] = std::max(widest[*e], count[i]);
  }
  std::vector<RebuiltRegion> regions;
  for (std::uint32_t i = 0; i < nodes.size(); ++i) {
    // With a count of 10, a widest of 9 drops the node, since 9 is not above 9, while a widest of
    // 8 keeps it.
    if (nodes[i].keyed && count[i] > 0 && static_cast<double>(count[i]) * 0.9 > static_cast<double>(widest[i])) {
      regions.push_back({.node = i, .count = count[i]});
    }
  }
  std::stable_sort(regions.begin(), regions.end(),
                   [](const RebuiltRegion& a, const RebuiltRegion& b) { return a.count > b.count; });
  // The cut has to follow the sort, or it would keep the first regions in node order instead of
  // the largest.
  if (regions.size() > kMaxRebuiltRegions) regions.resize(kMaxRebuiltRegions);
  return regions;
}

std::uint64_t reused_node_count(std::span<const ReusedRange> reused) {
  std::uint64_t n = 0;
  // Nothing is clamped or merged: ranges starting at 0 and 2 with 4 nodes each give 8, though they
  // cover six distinct nodes.
  for (const ReusedRange& r : reused) n += r.count;
  return n;
}

}  // namespace kelp::runtime::interaction
