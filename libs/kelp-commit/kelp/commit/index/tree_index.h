#pragma once
// The runtime's paint-order index of its flat node list: which nodes are painted in the
// top layer (by their element's mark or named by id) and the order the display-list
// build visits the nodes in.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp/commit/index/paint_order.h"

namespace kelp::commit::index {

struct TreeIndex {
  // Early children (see `is_early_child`) are painted before their siblings.
  bool reorder = false;
  // Nodes the runtime itself lifts into the top layer; ids not in the list are skipped.
  std::vector<commit::NodeId> top_layer_ids;
  // Set by `tree_index`: some node of the list is painted in the top layer.
  bool any_top_layer = false;
  // Flat indices in paint order; empty when that is the document order.
  std::vector<std::size_t> paint_order;
  std::vector<OrderNode> order_nodes;  // working storage, kept between frames
  std::vector<std::size_t> named;
  OrderScratch scratch;
  // What the order was last worked out for: the list's storage and length, and the
  // reorder switch and lifted ids then (see `current_tree_index`).
  struct Built {
    const commit::FlatNode* data = nullptr;
    std::size_t size = 0;
    bool reorder = false;
  };
  std::optional<Built> built;
  std::vector<commit::NodeId> built_ids;
};

// Whether the node's element marks it as painted above everything else.
bool marks_top_layer(const commit::FlatNode& node);

// A child painted before its siblings while the runtime reorders: not anchored, and
// its element's order kind is 2.
bool is_early_child(const commit::FlatNode& node);

// Rebuilds `index.paint_order` and `index.any_top_layer` for `nodes`. Without the reorder
// switch, ids to lift or a node marked for the top layer the order is the document order:
// that is found in one look at each node's marks.
void tree_index(std::span<const commit::FlatNode> nodes, TreeIndex& index);

// What `tree_index(nodes, index)` builds, worked out again only when the index was last
// built for another list (storage or length) or under another reorder switch or other
// lifted ids. The commit that installs a list indexes it; a paint of that list reads
// the order as it stands. A list whose nodes took other paint properties or visual
// records in place since needs `tree_index`.
void current_tree_index(std::span<const commit::FlatNode> nodes, TreeIndex& index);

}  // namespace kelp::commit::index
