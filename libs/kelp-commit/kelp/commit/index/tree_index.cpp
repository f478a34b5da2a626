/*
 * Works out the order in which a flat node list is painted and notes in the caller's `TreeIndex`
 * what that order was made for. The entry points share one builder, which either finds that
 * document order holds and stops, or gathers facts about each node and hands them to
 * `paint_order`. The reorder switch and the lifted ids must be set in the index before a call.
 */
#include "kelp/commit/index/tree_index.h"

#include <algorithm>

#include "kelp/commit/index/told_marks.h"
#include "kelp/commit/node_paint.h"
#include "kelp/el/visual.h"

namespace kelp::commit::index {

bool marks_top_layer(const commit::FlatNode& node) {
  const el::Decoration* d = paint_of(node).decoration.get();
  return d && d->top_layer;
}

bool is_early_child(const commit::FlatNode& node) {
  return node.visual && !node.visual->anchor.key && node.visual->paints_early;
}

namespace {

// What an index holds the order of, for `current_tree_index` to compare.
void note_built(std::span<const commit::FlatNode> nodes, TreeIndex& index) {
  index.built = TreeIndex::Built{.data = nodes.data(), .size = nodes.size(), .reorder = index.reorder};
  index.built_ids.assign(index.top_layer_ids.begin(), index.top_layer_ids.end());
}

bool built_for(std::span<const commit::FlatNode> nodes, const TreeIndex& index) {
  // Ids are compared in sequence, so {11, 12} after {12, 11} counts as a change. An index never
  // built has no `built` and fails at once.
  return index.built && index.built->data == nodes.data() && index.built->size == nodes.size() &&
         index.built->reorder == index.reorder && index.built_ids == index.top_layer_ids;
}

// `unmarked()` tells that no node of `nodes` marks the top layer; it is asked only
// when nothing else lifts or reorders the list.
template <class Unmarked>
void build(std::span<const commit::FlatNode> nodes, TreeIndex& index, Unmarked unmarked) {
  note_built(nodes, index);
  if (!index.reorder && index.top_layer_ids.empty() && unmarked()) {
    // A kept index may still hold {0, 3, 1, 2} from a marked list; left there, it would be read as
    // the order of this one.
    index.paint_order.clear();
    index.any_top_layer = false;
    return;
  }
  index.order_nodes.clear();
  index.named.clear();
  bool marked = false;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const commit::FlatNode& n = nodes[i];
    const bool mark = marks_top_layer(n);
    marked = marked || mark;
    index.order_nodes.push_back({.parent = n.parent ? std::optional<std::size_t>(*n.parent) : std::nullopt,
                                 .early = index.reorder && is_early_child(n),
                                 .sticky = n.visual && n.visual->sticky,
                                 .top_layer = mark});
    // Walking the nodes rather than the ids keeps `named` ascending, and an id listed twice still
    // adds its node once.
    if (std::ranges::find(index.top_layer_ids, n.id) != index.top_layer_ids.end()) index.named.push_back(i);
  }
  index.any_top_layer = marked || !index.named.empty();
  paint_order(
      {.nodes = index.order_nodes, .reorder = index.reorder, .top_layer = marked, .top_layer_nodes = index.named},
      index.paint_order, index.scratch);
}

}  // namespace

void tree_index(std::span<const commit::FlatNode> nodes, TreeIndex& index) {
  build(nodes, index, [&] { return std::ranges::none_of(nodes, marks_top_layer); });
}

void current_tree_index(std::span<const commit::FlatNode> nodes, TreeIndex& index) {
  if (!built_for(nodes, index)) tree_index(nodes, index);
}

// `any_marked` decides only the early exit. Once the list is walked, the marks are read from the
// nodes themselves.
void tree_index(std::span<const commit::FlatNode> nodes, TreeIndex& index, bool any_marked) {
  build(nodes, index, [any_marked] { return !any_marked; });
}

}  // namespace kelp::commit::index
