#include "kelp/paint/build/scope_stack.h"

#include "base/fatal.h"
#include "kelp/commit/flat_node.h"

namespace kelp::paint::build {

void LayerScopeStack::close_top(Stream& out) {
  const LayerScopeEntry entry = entries_.back();
  entries_.pop_back();
  if (entry.composite >= out.list.instances.size()) base::fatal("layer scope composite outside the instance list");
  if (entry.cached && close_cached) {
    close_cached(entry, out);
    return;
  }
  draw::end_layer_scope(out.list.instances, out.list.surfaces, out.spring_ids, entry.composite, entry.surfaces);
}

void LayerScopeStack::close_all(Stream& out) {
  while (!entries_.empty()) close_top(out);
}

namespace {

bool is_ancestor(std::span<const commit::FlatNode> nodes, std::size_t index, std::uint64_t owner) {
  std::optional<std::uint32_t> at = nodes[index].parent;
  while (at) {
    if (*at >= nodes.size()) base::fatal("parent index outside the node list");
    if (*at == owner) return true;
    at = nodes[*at].parent;
  }
  return false;
}

}  // namespace

void LayerScopeStack::close_for_entry(Stream& out, std::span<const commit::FlatNode> nodes, std::size_t index,
                                      bool close_everything) {
  if (close_everything) close_all(out);
  while (!entries_.empty() && !is_ancestor(nodes, index, entries_.back().owner)) close_top(out);
}

// Every open scope's owner is the node visited last or one of its ancestors, and the
// nodes of a subtree are contiguous: the node entered next lies in the owner's subtree
// exactly when its parent does not come before the owner.
void LayerScopeStack::close_open_for_next(Stream& out, std::span<const commit::FlatNode> nodes, std::size_t index,
                                          bool close_everything) {
  if (close_everything) close_all(out);
  if (entries_.empty()) return;
  const std::optional<std::uint32_t> parent = nodes[index].parent;
  if (parent && *parent >= index) base::fatal("parent index not before its child");
  while (!entries_.empty() && !(parent && *parent >= entries_.back().owner)) close_top(out);
}

}  // namespace kelp::paint::build
