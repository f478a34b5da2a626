/*
 * Resolves a key path in two map steps, then checks the answer against the node itself.
 */
#include "kelp/commit/path_lookup.h"

#include "kelp/commit/flat_node.h"

namespace kelp::commit {

std::optional<std::size_t> find_path(std::string_view path, const FlatList& nodes, const PathMap& paths,
                                     const IdMap& ids) {
  const auto id = paths.find(path);
  if (id == paths.end()) return std::nullopt;
  const auto at = ids.find(id->second);
  // A kept position can exceed a shorter list, so the bound comes before the indexing.
  if (at == ids.end() || at->second >= nodes.size()) return std::nullopt;
  const FlatNode& n = nodes[at->second];
  if (n.id != id->second || n.key_path != path) return std::nullopt;
  return static_cast<std::size_t>(at->second);
}

}  // namespace kelp::commit
