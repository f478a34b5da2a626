#include "kelp/commit/flat_tree.h"

#include "kelp/commit/flat_node.h"

namespace kelp::commit {

bool descends_from(std::span<const FlatNode> nodes, std::uint32_t i, std::uint32_t root) {
  for (std::optional<std::uint32_t> a = nodes[i].parent; a; a = nodes[*a].parent) {
    if (*a == root) return true;
  }
  return false;
}

std::optional<std::uint32_t> index_of_path(std::span<const FlatNode> nodes, std::string_view path) {
  for (std::uint32_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].key_path == path) return i;
  }
  return std::nullopt;
}

std::uint32_t subtree_end(std::span<const FlatNode> nodes, std::uint32_t index) {
  // The subtree's nodes follow their root, each with a parent at or after it.
  std::uint32_t j = index + 1;
  while (j < nodes.size() && nodes[j].parent && *nodes[j].parent >= index) ++j;
  return j;
}

}  // namespace kelp::commit
