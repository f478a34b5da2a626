/*
 * Fills a FlatNode with the given parent, path, key, rectangle and id, leaving its other fields as
 * default construction sets them.
 */
#include "kelp/commit/testing/flat_nodes.h"

#include "kelp/commit/flat_node.h"

namespace kelp::commit::testing {

FlatNode flat_node(std::optional<std::uint32_t> parent, std::string path, std::optional<std::string> key, Rect rect,
                   NodeId id) {
  FlatNode n;
  n.parent = parent;
  n.key_path = std::move(path);
  n.key = std::move(key);
  n.rect = rect;
  n.id = id;
  return n;
}

}  // namespace kelp::commit::testing
