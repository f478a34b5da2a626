// A node by its exact key path, through the ids the commits gave the window's
// key paths: two lookups and one comparison instead of a pass over the nodes.

#include "kelp/runtime/commit_driver/driver.h"
#include "kelp/runtime/reads/elements.h"

namespace kelp::runtime::commit_driver {

std::optional<std::uint32_t> Driver::node_for_key_path(std::span<const commit::FlatNode> nodes,
                                                       const commit::IdIndex& index, std::string_view key_path) const {
  return runtime::node_for_key_path(retained.path_map, index, nodes, key_path);
}

}  // namespace kelp::runtime::commit_driver
