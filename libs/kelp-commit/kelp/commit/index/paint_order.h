#pragma once
// The paint order of a flat node list: each parent's children, early children first
// when reordering is on, and top-layer subtrees after everything else. Empty when the
// order is the document order, so painting walks the list without an indirection.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kelp::commit::index {

struct OrderNode {
  std::optional<std::size_t> parent;  // parents come before their children
  bool early = false;                 // painted before its siblings when reordering
  bool sticky = false;                // has a sticky spec
  bool top_layer = false;             // marked as a top-layer node by its properties
};

struct OrderInput {
  std::span<const OrderNode> nodes;
  bool reorder = false;
  bool top_layer = false;  // the nodes' own top-layer marks count
  // Top-layer nodes named by id, already turned into indices (ids without one dropped).
  std::span<const std::size_t> top_layer_nodes;
};

// The working arrays of `paint_order`, kept by the caller so that a rebuild every frame
// takes no heap block once they have grown to the list.
struct OrderScratch {
  std::vector<std::size_t> first_child;   // entry p + 1: first child of p; entry 0: first root
  std::vector<std::size_t> next_sibling;  // n ends a list
  std::vector<std::size_t> top;           // the top-layer nodes, ascending, once each
};

// Rebuilds `order` in place.
void paint_order(const OrderInput& input, std::vector<std::size_t>& order, OrderScratch& scratch);

}  // namespace kelp::commit::index
