#pragma once
// Walks of the flat node list, which holds every subtree as one run right
// after its root.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "kelp/commit/flat_list.h"

namespace kelp::commit {

// Whether node `i` lies below `root` (along its parent chain; not `root` itself).
bool descends_from(std::span<const FlatNode> nodes, std::uint32_t i, std::uint32_t root);

// The first node whose key path is `path`.
std::optional<std::uint32_t> index_of_path(std::span<const FlatNode> nodes, std::string_view path);

// One past the last node of the subtree of `index`.
std::uint32_t subtree_end(std::span<const FlatNode> nodes, std::uint32_t index);

// The last node of the subtree of `index`.
inline std::uint32_t subtree_last(std::span<const FlatNode> nodes, std::uint32_t index) {
  return subtree_end(nodes, index) - 1;
}

}  // namespace kelp::commit
