#pragma once
// The few nodes of one kind in the runtime's node list (its scroll containers, the
// nodes that read live cells, those that watch their own rectangle), found in one look
// at the list and kept while the list stands, so that the passes of each frame walk
// these instead of every node. A list stands while its commit generation, its length
// and its storage stay the same: an applied commit, or nodes added or dropped, have
// the kind's nodes found again.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp_layout/keys/key_index.h"

namespace kelp::runtime {

class KeptNodes {
 public:
  using Kind = bool (*)(const commit::FlatNode&);
  explicit KeptNodes(Kind kind) : kind_(kind) {}

  // The indices of the nodes of the kind in `nodes`, in list order; `generation` is
  // the commit generation `nodes` were installed in.
  std::span<const std::uint32_t> of(std::span<const commit::FlatNode> nodes, std::uint64_t generation);

 private:
  Kind kind_;
  std::vector<std::uint32_t> indices_;
  std::optional<kelp_layout::IndexStamp> found_in_;
};

// The indices of the nodes of `kind` in `nodes`, in list order, found by looking at
// every node.
std::vector<std::uint32_t> nodes_of_kind(std::span<const commit::FlatNode> nodes, KeptNodes::Kind kind);

}  // namespace kelp::runtime
