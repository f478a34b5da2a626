/*
 * Answers from the kept indices while the list's stamp matches the one they were found under, and
 * otherwise walks every node again; the one-off search shares that walk, so both give the same
 * order.
 */
#include "kelp/runtime/kept_nodes.h"

#include "kelp/commit/flat_node.h"
#include "kelp/runtime/index/flat_keys.h"

namespace kelp::runtime {
namespace {

void find_into(std::vector<std::uint32_t>& indices, std::span<const commit::FlatNode> nodes, KeptNodes::Kind kind) {
  indices.clear();
  for (std::uint32_t i = 0; i < nodes.size(); ++i) {
    if (kind(nodes[i])) indices.push_back(i);
  }
}

}  // namespace

std::span<const std::uint32_t> KeptNodes::of(std::span<const commit::FlatNode> nodes, std::uint64_t generation) {
  const kelp_layout::IndexStamp current = stamp_of(generation, nodes);
  // The stamp starts empty, so the first call searches even an empty list.
  if (found_in_ != current) {
    find_into(indices_, nodes, kind_);
    found_in_ = current;
  }
  return indices_;
}

std::vector<std::uint32_t> nodes_of_kind(std::span<const commit::FlatNode> nodes, KeptNodes::Kind kind) {
  std::vector<std::uint32_t> indices;
  find_into(indices, nodes, kind);
  return indices;
}

}  // namespace kelp::runtime
