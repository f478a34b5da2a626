#pragma once
// Which keyed parts of a window a slow interaction rebuilt: the nodes outside
// the ranges the commit reused count as rebuilt, and the keyed subtrees that
// hold most of them are named, at most three, largest first. A keyed wrapper
// whose rebuilt nodes lie almost all (90% or more) in one keyed descendant is
// not named; that descendant is.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kelp::runtime::interaction {

// What the analysis needs of a flat node: its parent and whether it has a key
// of its own (not only a key path).
struct NodeLink {
  std::optional<std::uint32_t> parent;
  bool keyed = false;
};

// A node range that the last commit reused unchanged.
struct ReusedRange {
  std::uint32_t first = 0;
  std::uint32_t count = 0;
};

struct RebuiltRegion {
  std::uint32_t node = 0;  // flat index of the keyed node
  std::uint64_t count = 0;  // rebuilt nodes in its subtree, itself included
  bool operator==(const RebuiltRegion&) const = default;
};

inline constexpr std::size_t kMaxRebuiltRegions = 3;

// Ties keep node order. A range running past the last node marks only the
// nodes that exist.
std::vector<RebuiltRegion> rebuilt_regions(std::span<const NodeLink> nodes, std::span<const ReusedRange> reused);

// The nodes the ranges name, counted as given.
std::uint64_t reused_node_count(std::span<const ReusedRange> reused);

}  // namespace kelp::runtime::interaction
